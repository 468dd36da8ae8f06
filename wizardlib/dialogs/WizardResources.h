#pragma once

class OleDateTime;
namespace plat::ui {
class DataExchange;
}

// Registers the library's strings, pictures and dialog templates with the window layer (once).
void EnsureWizardResources();

constexpr int IDD_DOCPROPS = 10800;
constexpr int IDD_RESEARCH_PROPERTIES = 4001;
constexpr int IDD_VANTOR_PROPERTIES = 101;

// Exchanges a date with a date picker: the picker shows the date part (today for a date that is
// not valid); saving keeps the time of day of a valid date.
void ExchangeOleDate(plat::ui::DataExchange& dx, int id, OleDateTime& date);
