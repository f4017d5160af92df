# After the link: writes the sizes of the files the page downloads into the
# page (its loading bar counts against them), then the service worker with a
# stamp of the build's files, so browsers fetch a changed build once and keep
# it. cmake -DIN=sw.js -DOUT=.../sw.js -DDIR=<the page's folder>
set(sizes "")
foreach(f zarnock.js zarnock.wasm zarnock.data)
  file(SIZE ${DIR}/${f} n)
  string(APPEND sizes "\"${f}\": ${n}, ")
endforeach()
string(REGEX REPLACE ", $" "" sizes "${sizes}")
file(READ ${DIR}/zarnock.html page)
if(page MATCHES "@ZARNOCK_SIZES@")
  string(REPLACE "@ZARNOCK_SIZES@" "{${sizes}}" page "${page}")
  file(WRITE ${DIR}/zarnock.html "${page}")
endif()

set(stamp "")
foreach(f zarnock.html zarnock.js zarnock.wasm zarnock.data)
  file(SHA256 ${DIR}/${f} h)
  string(APPEND stamp ${h})
endforeach()
string(SHA256 stamp "${stamp}")
string(SUBSTRING ${stamp} 0 16 stamp)
file(READ ${IN} text)
string(REPLACE "@ZARNOCK_BUILD@" ${stamp} text "${text}")
file(WRITE ${OUT} "${text}")
