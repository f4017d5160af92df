// The content version of a content folder (app/ContentVersion.h), written as
// a header at build time: the page's content is packed into it by the build,
// so the page takes its version from there instead of hashing the packed
// files at start-up. Run under node (real files):
//
//   node zarnock-content-version.js DIR OUT.h
#include <cstdio>
#include <string>

#include "app/ContentVersion.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarnock-content-version DIR OUT.h\n");
    return 2;
  }
  const std::string version = zarnock::ContentVersion(argv[1]);
  if (version.empty()) {
    std::fprintf(stderr, "zarnock-content-version: cannot read the content folder %s\n", argv[1]);
    return 1;
  }
  const std::string tmp = std::string(argv[2]) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "w");
  bool ok = out && std::fprintf(out, "// Made by the build (web/ContentVersionTool.cpp).\n"
                                     "#define ZARNOCK_CONTENT_VERSION \"%s\"\n", version.c_str()) > 0;
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "zarnock-content-version: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
