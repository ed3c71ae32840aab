// scorm_package.cpp: the manifest of each SCORM version, in its own namespaces.
#include "kit/formats/scorm_package.h"

#include "base/charset.h"
#include "kit/formats/text_forms.h"

namespace lectern {

namespace {

// Text in the manifest, which is UTF-8: a tab or a line break becomes a blank, and every
// character XML 1.0 allows nowhere (the other C0 controls, U+FFFE, U+FFFF, and bytes that
// are not UTF-8) is left out, so that the manifest stays well-formed whatever it is given.
std::string xml_text(const std::string& s) {
  std::string kept;
  uint32_t c = 0;
  for (size_t i = 0, n = 0; i < s.size(); i += n) {
    n = utf8_decode(s.data() + i, s.size() - i, c);
    if (n == 0) {
      // utf8_decode gave 0, so no character starts here; stepping over one byte keeps the loop
      // moving and lets a good character right after the bad byte still be read.
      n = 1;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // Each character is replaced by itself, so a CR LF pair becomes two blanks.
      kept += ' ';
    } else if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) {
      kept.append(s, i, n);
    }
  }
  return markup_text(kept);
}

// The manifest element stays open here and is closed by the last line scorm_manifest writes. The
// adlcp prefix has to be declared because the mastery score and the resource's type attribute use
// it.
const char kHead12[] =
    "<manifest identifier=\"@ID@\" version=\"1\"\n"
    "    xmlns=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2\"\n"
    "    xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_rootv1p2\"\n"
    "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "    xsi:schemaLocation=\"http://www.imsproject.org/xsd/imscp_rootv1p1p2 "
    "imscp_rootv1p1p2.xsd http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd\">\n"
    "  <metadata>\n    <schema>ADL SCORM</schema>\n    <schemaversion>1.2</schemaversion>\n"
    "  </metadata>\n";

// Takes the same @ID@ slot as kHead12; the imsss prefix declared here is the one the mastery
// objective is written with.
const char kHead2004[] =
    "<manifest identifier=\"@ID@\" version=\"1\"\n"
    "    xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\"\n"
    "    xmlns:adlcp=\"http://www.adlnet.org/xsd/adlcp_v1p3\"\n"
    "    xmlns:adlseq=\"http://www.adlnet.org/xsd/adlseq_v1p3\"\n"
    "    xmlns:adlnav=\"http://www.adlnet.org/xsd/adlnav_v1p3\"\n"
    "    xmlns:imsss=\"http://www.imsglobal.org/xsd/imsss\"\n"
    "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "    xsi:schemaLocation=\"http://www.imsglobal.org/xsd/imscp_v1p1 imscp_v1p1.xsd "
    "http://www.adlnet.org/xsd/adlcp_v1p3 adlcp_v1p3.xsd "
    "http://www.adlnet.org/xsd/adlseq_v1p3 adlseq_v1p3.xsd "
    "http://www.adlnet.org/xsd/adlnav_v1p3 adlnav_v1p3.xsd "
    "http://www.imsglobal.org/xsd/imsss imsss_v1p0.xsd\">\n"
    "  <metadata>\n    <schema>ADL SCORM</schema>\n"
    "    <schemaversion>2004 4th Edition</schemaversion>\n  </metadata>\n";

}  // namespace

// Builds the document as one string, from top to bottom. Two references must keep matching: the
// default organization "course" names the organization's identifier, and the item's identifierref
// "sco" names the resource.
std::string scorm_manifest(ScormVersion version, const std::string& title,
                           const std::string& identifier, const std::vector<std::string>& files,
                           int mastery) {
  const bool v12 = version == ScormVersion::k12;
  std::string head = v12 ? kHead12 : kHead2004;
  // Fills the head's only @ID@, four characters long. A head without it would make replace throw,
  // as find would return npos. The identifier goes in as given, not through xml_text, so it must
  // need no escaping.
  head.replace(head.find("@ID@"), 4, identifier);
  const std::string name = xml_text(title);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + head;
  out += "  <organizations default=\"course\">\n    <organization identifier=\"course\">\n";
  out += "      <title>" + name + "</title>\n";
  out += "      <item identifier=\"item\" identifierref=\"sco\">\n";
  out += "        <title>" + name + "</title>\n";
  // A mastery of 0 is still written; only a negative one leaves the element out.
  if (mastery >= 0 && v12) {
    out += "        <adlcp:masteryscore>" + std::to_string(mastery) + "</adlcp:masteryscore>\n";
  } else if (mastery >= 0) {
    // Adding 100 and dropping the first digit keeps two decimals: 5 gives 105, "05", "0.05", and
    // 80 gives "0.80". 100 needs its own case, since 200 would come out as "0.00".
    std::string scaled = mastery == 100 ? "1" : "0." + std::to_string(100 + mastery).substr(1);
    out +=
        "        <imsss:sequencing>\n          <imsss:objectives>\n"
        "            <imsss:primaryObjective objectiveID=\"mastery\" "
        "satisfiedByMeasure=\"true\">\n"
        "              <imsss:minNormalizedMeasure>" +
        scaled +
        "</imsss:minNormalizedMeasure>\n"
        "            </imsss:primaryObjective>\n          </imsss:objectives>\n"
        "        </imsss:sequencing>\n";
  }
  out += "      </item>\n    </organization>\n  </organizations>\n  <resources>\n";
  // XML names are case-sensitive, and the two versions spell this attribute differently: scormtype
  // in 1.2, scormType in 2004.
  out += std::string("    <resource identifier=\"sco\" type=\"webcontent\" ") +
         (v12 ? "adlcp:scormtype" : "adlcp:scormType") + "=\"sco\" href=\"index.html\">\n";
  // Files are listed in the order given; index.html, the launch page, gets a file element only if
  // `files` holds it.
  for (const std::string& file : files) out += "      <file href=\"" + xml_text(file) + "\"/>\n";
  out += "    </resource>\n  </resources>\n</manifest>\n";
  return out;
}

}  // namespace lectern
