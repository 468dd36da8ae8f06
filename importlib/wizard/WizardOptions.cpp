/*
 * Moves three of the wizard's choices between members and stored settings. Loading and saving both
 * run the base class first, and destruction saves.
 */
#include "importlib/wizard/WizardOptions.h"

CWizardOptions::CWizardOptions() = default;

CWizardOptions::~CWizardOptions() {
    Save();
}

bool CWizardOptions::Load(const char* unused) {
    CKvoSettings::Load(unused);
    m_bLoaded = 1;
    long value = 0;
    ReadLong("KeepHdrFtr", value, 1);
    m_bKeepHeadersFooters = static_cast<int>(value);
    ReadLong("CountNonLineNumPages", value, 1);
    m_bExcludeUnnumberedPages = !value;
    // Read twice so that a missing value leaves "not decided" rather than the first default.
    ReadLong("IncludeFooters", value, 1);
    ReadLong("IncludeFooters", value, -1);
    m_nFirstFooterAsText = static_cast<int>(value);
    return true;
}

bool CWizardOptions::Save(const char* unused) {
    CKvoSettings::Save(unused);
    bool ok = WriteInt("KeepHdrFtr", m_bKeepHeadersFooters);
    // The write stands to the left of &&, so it is carried out even after an earlier one failed;
    // the result still reports the failure.
    ok = WriteInt("CountNonLineNumPages", !m_bExcludeUnnumberedPages) && ok;
    ok = WriteInt("IncludeFooters", m_nFirstFooterAsText) && ok;
    return ok;
}
