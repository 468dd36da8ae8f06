#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "importlib/api/DesignationTypes.h"

// The designation file impora-host reads: comma-separated rows of transcript name, start page,
// start line, end page, end line, designation type and an optional note.
namespace imporahost {

// The largest file read, and the most rows and fields a row taken from it.
constexpr std::size_t kMaxCsvBytes = 64u << 20;
constexpr std::size_t kMaxCsvRows = 1000000;
constexpr std::size_t kMaxCsvFields = 256;

// Splits the text into rows of fields: fields separated by commas, a field in double quotes
// may hold commas, line breaks and doubled quotes; LF, CR LF and CR each end a row; blank rows
// are left out. A text in UTF-8 or UTF-16 becomes Windows-1252, as every text of the system; any
// other is taken as Windows-1252 (CTextEncodingScan decides). A text that rule refuses (one that
// cannot be read for sure, or holding characters Windows-1252 lacks) gives no rows, and
// `refusal` (when given) gets the message refusing the file `name`. Text past kMaxCsvBytes, rows
// past kMaxCsvRows and fields past kMaxCsvFields are not read.
std::vector<std::vector<std::string>> ReadCsvRows(std::string_view bytes, std::string* refusal = nullptr,
                                                  const std::string& name = {});

// Takes a row as a designation: false when its start page, start line, end page or end line is
// no whole number from 1 (a heading row), leaving the record as it was.
bool ToDesignation(const std::vector<std::string>& fields, SDesignationRecord& record);

}  // namespace imporahost
