// scorm_package.h: the manifest that makes a course's site a SCORM package of one SCO.
#pragma once

#include <string>
#include <vector>

namespace lectern {

// The SCORM versions a package can be made for.
enum class ScormVersion { k12, k2004 };

// The imsmanifest.xml of a package for `version`: one organization with one item titled
// `title` (UTF-8), one resource of SCORM type sco launched at index.html and listing
// `files`, identified as `identifier` (letters, digits and hyphens). A `mastery` from 0 to
// 100 becomes the item's mastery score (1.2) or its objective's least scaled score (2004);
// -1 gives none.
std::string scorm_manifest(ScormVersion version, const std::string& title,
                           const std::string& identifier, const std::vector<std::string>& files,
                           int mastery);

}  // namespace lectern
