/*
 * Holds XML skeletons as string constants, with their elements and attributes present but mostly
 * empty, so that code can parse one and then fill in values. Two macros supply the prologue and
 * the DateTime element; the compiler joins them with the neighbouring literals, and both are
 * undefined at the end so they do not leak into including files. The record templates wrap a
 * single record in the same outer elements as a real bundle, so a reader has to walk down from the
 * root to reach it.
 */
#pragma once

// Template texts of bundle.xml and of its records. Each is parsed with CBundleXMLDoc::
// CreateFromString (root "Bundle"), whose "%s" receives the inline DOCTYPE; they are never
// written to a bundle folder as they are.
namespace bundle_templates {

// CreateFromString replaces just the first "%s", so no other may come before this one. Its place
// matters too: XML allows a DOCTYPE only after the declaration and before the root element.
#define BUNDLE_TEMPLATE_HEAD "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n%s\r\n"
// The date parts start empty and the time parts at 0. ReadDateTime reads both as 0, so an unfilled
// element yields year 0, month 0, day 0.
#define BUNDLE_TEMPLATE_DATE \
    "<DateTime Year=\"\" Month=\"\" Day=\"\" Hour=\"0\" Minute=\"0\" Second=\"0\"/>\r\n"

// The skeleton that every save of the open bundle starts from.
inline constexpr const char* kSaveSkeleton =
    BUNDLE_TEMPLATE_HEAD "<Bundle GUID=\"\" Version=\"1\" ShowCoverPage=\"\">\r\n" BUNDLE_TEMPLATE_DATE
                         "<Case>\r\n<BundleSet>\r\n</BundleSet>\r\n</Case>\r\n</Bundle>\r\n";

// A new, empty bundle.
inline constexpr const char* kNewBundle = BUNDLE_TEMPLATE_HEAD
    "<Bundle GUID=\"\" Version=\"1\" ShowCoverPage=\"\">\r\n"
    "<Zevudezir>\r\n<CompanyName></CompanyName>\r\n<Phone AreaCode=\"\" Prefix=\"\" Number=\"\"/>\r\n"
    "<Fax AreaCode=\"\" Prefix=\"\" Number=\"\"/>\r\n<Email></Email>\r\n<SchedulingPage "
    "URL=\"\"></SchedulingPage>\r\n"
    "<Client Reference=\"\"></Client>\r\n</Zevudezir>\r\n" BUNDLE_TEMPLATE_DATE
    "<Case>\r\n<CaseDescriptor Plaintiff=\"\" Defendant=\"\" Number=\"\" Type=\"\"></CaseDescriptor>\r\n"
    "<BundleSet>\r\n</BundleSet>\r\n</Case>\r\n</Bundle>\r\n";

// The path from the root to the record is "Case", "CaseDescriptor"; the root's own name is not
// part of it.
inline constexpr const char* kCaseDescriptor = BUNDLE_TEMPLATE_HEAD
    "<Bundle GUID=\"\" Version=\"0\">\r\n<Zevudezir>\r\n</Zevudezir>\r\n"
    "<Case>\r\n<CaseDescriptor Plaintiff=\"\" Defendant=\"\" Number=\"\" "
    "Type=\"\"></CaseDescriptor>\r\n</Case>\r\n"
    "</Bundle>\r\n";

// The record hangs directly under the root, not under "Case". It has Address, City, State, ZipCode
// and Logo, which the same block in kNewBundle lacks; PutChildText skips a missing child, so those
// values would be dropped there without notice.
inline constexpr const char* kPublisher = BUNDLE_TEMPLATE_HEAD
    "<Bundle GUID=\"\" "
    "Version=\"0\">\r\n<Zevudezir>\r\n<CompanyName></CompanyName>\r\n<Address></Address>\r\n"
    "<City></City>\r\n<State></State>\r\n<ZipCode></ZipCode>\r\n<Phone AreaCode=\"\" Prefix=\"\" "
    "Number=\"\"/>\r\n"
    "<Fax AreaCode=\"\" Prefix=\"\" Number=\"\"/>\r\n<Email></Email>\r\n<SchedulingPage "
    "URL=\"\"></SchedulingPage>\r\n"
    "<Client Reference=\"\"></Client>\r\n<Logo></Logo>\r\n</Zevudezir>\r\n</Bundle>\r\n";

// The flags start as "No", so a record whose flags are not filled in still carries definite
// values.
inline constexpr const char* kTranscript = BUNDLE_TEMPLATE_HEAD
    "<Bundle GUID=\"\" Version=\"0\">\r\n<Zevudezir>\r\n</Zevudezir>\r\n<Case>\r\n<BundleSet>\r\n"
    "<BundleTranscript PID=\"\" Type=\"\" GUID=\"\">\r\n<Name></Name>\r\n" BUNDLE_TEMPLATE_DATE
    "<Locator Page=\"\" ID=\"\" IDREF=\"\" GUID=\"\">\r\n<Path Type=\"\"></Path>\r\n</Locator>\r\n"
    "<Flags IsDraft=\"No\" IsSigned=\"No\" "
    "IsMediaPresent=\"No\"/>\r\n<GuidHistoryList>\r\n</GuidHistoryList>\r\n"
    "</BundleTranscript>\r\n</BundleSet>\r\n</Case>\r\n</Bundle>\r\n";

// The truth values here are "TRUE" and "FALSE", unlike the "No" of kTranscript's flags, so code
// for one record cannot be reused for the other unchanged.
inline constexpr const char* kPortableExhibit = BUNDLE_TEMPLATE_HEAD
    "<Bundle GUID=\"\" Version=\"0\">\r\n<Case>\r\n<BundleSet>\r\n"
    "<BundlePortableExhibit Version=\"1\" GUID=\"\" ExhibitName=\"\" ExhibitTitle=\"\" ExhibitNum=\"\" "
    "OCR=\"FALSE\" "
    "IsImage=\"TRUE\">\r\n" BUNDLE_TEMPLATE_DATE
    "</BundlePortableExhibit>\r\n</BundleSet>\r\n</Case>\r\n</Bundle>\r\n";

// OriginalName, Path and ImageType sit inside Locator. ChildText and PutChildText look one level
// down, so Locator has to be fetched first.
inline constexpr const char* kExhibitItem = BUNDLE_TEMPLATE_HEAD
    "<Bundle GUID=\"\" Version=\"0\">\r\n<Case>\r\n<BundleSet>\r\n"
    "<BundleExhibit Type=\"\" Prefix=\"\" Number=\"\" Pages=\"\" GUID=\"\">\r\n"
    "<Locator Page=\"\" ID=\"\" IDREF=\"\" GUID=\"\">\r\n<OriginalName></OriginalName>\r\n<Path "
    "Type=\"\"></Path>\r\n"
    "<ImageType Type=\"\"/>\r\n</Locator>\r\n</BundleExhibit>\r\n</BundleSet>\r\n</Case>\r\n</Bundle>\r\n";

#undef BUNDLE_TEMPLATE_HEAD
#undef BUNDLE_TEMPLATE_DATE

}  // namespace bundle_templates
