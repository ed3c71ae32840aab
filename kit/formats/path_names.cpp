// path_names.cpp: a name split at its last slash, a suffix compared without case.
#include "kit/formats/path_names.h"

#include <strings.h>

namespace lectern {

// Plain string work on paths that never looks at the disk: base_name and dir_part cut at the same
// last slash, so dir_part(p) + base_name(p) is p again.
std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dir_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ends_with_no_case(std::string_view name, std::string_view suffix) {
  // The size test must come first: it keeps the subtraction below from wrapping round when the
  // suffix is longer.
  return name.size() > suffix.size() &&
         strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

std::string path_in(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace lectern
