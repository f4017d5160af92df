// Shortens the local names of the page's runtime script in place:
//
//   node MinifyJs.js FILE
//
// emcc strips the script's white space only. Renaming what is local to a
// function changes nothing another script can see (top-level names and
// properties stay), and takes about a seventh off the compressed download.
// Uses Debian's node-terser (NODE_PATH=/usr/share/nodejs).
'use strict';
const fs = require('fs');
let terser;
try {
  terser = require('terser');
} catch (e) {
  console.error('MinifyJs.js: no terser module: apt-get install node-terser (scripts/web.sh does)');
  process.exit(1);
}

const file = process.argv[2];
if (!file) {
  console.error('usage: node MinifyJs.js FILE');
  process.exit(2);
}
const source = fs.readFileSync(file, 'utf8');
terser.minify(source, { compress: false, mangle: { toplevel: false }, format: { comments: false } })
  .then((result) => {
    if (!result.code) throw new Error('no output');
    const tmp = file + '.tmp';
    fs.writeFileSync(tmp, result.code);
    fs.renameSync(tmp, file);
  })
  .catch((e) => {
    console.error(`MinifyJs.js: ${file}: ${e.message}`);
    process.exit(1);
  });
