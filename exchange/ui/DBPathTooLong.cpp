/*
 * Builds a modal warning from a template held as data, then fills in the case name, the base path
 * and the number of characters to remove when the dialog opens. That number comes from the byte
 * excess given to the constructor, through CharactersToRemove, which needs no dialog and can be
 * called by itself.
 */
#include "exchange/ui/DBPathTooLong.h"

#include <cmath>
#include <cstdio>

#include "controllers/core/AppManager.h"
#include "devkit/VXLogger.h"
#include "platform/ui/Controls.h"
#include "platform/ui/controls/SystemIcon.h"

namespace ui = plat::ui;

// The "00" in the message is only a filler: onInitDialog replaces the whole text when the excess
// is above zero.
ui::DialogTemplate CDBPathTooLong::Template() {
    using ui::ControlKind;
    namespace style = ui::style;
    ui::DialogTemplate t;
    t.width = 305;
    t.height = 124;
    t.controls = {
        {IDC_ICON, ControlKind::Static, "", 7, 7, 20, 20, style::kStaticIcon},
        {-1, ControlKind::Static, "The destination path is too long for the Sanction MDB format. ", 51, 7,
         199, 8, 0},
        {IDC_MESSAGE, ControlKind::Static,
         "It will fit if you remove a total of 00 characters from the case name and the base path.", 51, 20,
         199, 20, 0},
        {-1, ControlKind::Static, "Case name:", 7, 43, 130, 8, 0},
        {IDC_CASE_NAME, ControlKind::Edit, "", 7, 54, 291, 14, style::kEditReadOnly | style::kTabStop},
        {-1, ControlKind::Static, "Base path:", 7, 73, 129, 8, 0},
        {IDC_BASE_PATH, ControlKind::Edit, "", 7, 84, 291, 14, style::kEditReadOnly | style::kTabStop},
        {1, ControlKind::Button, "OK", 127, 103, 50, 14, style::kDefaultButton | style::kTabStop},
    };
    return t;
}

CDBPathTooLong::CDBPathTooLong(const std::string& basePath, const std::string& caseName, int excessBytes,
                               ui::Window* parent)
    : ui::Dialog(Template(), parent),
      m_basePath(basePath),
      m_caseName(caseName),
      m_excessBytes(excessBytes) {}

int CDBPathTooLong::CharactersToRemove(int excessBytes, const std::string& caseName, int* charsOut) {
    // Each character taken shortens the eleven path fields of the case's General row by one.
    const int chars = static_cast<int>(std::ceil(static_cast<float>(excessBytes) / 11.0f));
    int trimmed = 0;
    // Counted from the end until another character is met. "Doe v. Roe. " ends in a dot and a
    // blank, so 2 is added and 3 becomes 5.
    for (auto c = caseName.rbegin(); c != caseName.rend() && (*c == ' ' || *c == '.'); ++c) ++trimmed;
    if (charsOut) *charsOut = chars;
    return chars + trimmed;
}

bool CDBPathTooLong::onInitDialog() {
    VXLogPPDebug("virtual int CDBPathTooLong::OnInitDialog()");
    ui::Dialog::onInitDialog();
    ui::setSystemIcon(control(IDC_ICON), ui::SystemIcon::Warning);
    // The path is shown, and its length logged, without closing separators.
    while (!m_basePath.empty() && (m_basePath.back() == '\\' || m_basePath.back() == '/'))
        m_basePath.pop_back();
    setItemText(IDC_CASE_NAME, m_caseName);
    setItemText(IDC_BASE_PATH, m_basePath);
    if (m_excessBytes > 0) {
        VXLogPPDebugF("Must remove %d bytes from the General Table record length", m_excessBytes);
        int chars = 0;
        const int total = CharactersToRemove(m_excessBytes, m_caseName, &chars);
        VXLogPPDebugF(
            "Attempt to remove %d chars from %d-char base path, and %d chars from %d-char case name", chars,
            static_cast<int>(m_basePath.size()), total, static_cast<int>(m_caseName.size()));
        char text[256];
        std::snprintf(
            text, sizeof text,
            "It will fit if you remove a total of %d characters from combined length of the case name and "
            "the base path.",
            total);
        setItemText(IDC_MESSAGE, text);
        for (int id : {IDC_CASE_NAME, IDC_BASE_PATH}) item<ui::Edit>(id).setSel(0, 0);
    }
    setText(RqxGetAppName());
    control(1).setFocus();
    // False tells the framework that the focus has already been set, as in a Win32 dialog
    // procedure.
    return false;
}
