# Writes the service worker with a stamp of the build's files, so browsers
# fetch a changed build once and keep it. cmake -DIN=sw.js -DOUT=... -DDIR=...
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
