// The annotated-text (.trn) reader of the main import wizard.
#include <cstring>
#include <filesystem>
#include <string>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "importlib/readers/AnnotationPlaces.h"
#include "importlib/readers/tvx/TrnAnnotations.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"

namespace impora {

// Splits the input into an XML file of annotations and a plain text, then points the record and
// the wizard at the text, which ReadTrnTranscript reads later.
int CTZTxImportWiz::PrepareTrnTranscript(CTxImportData& record) {
    std::string xmlPath;
    std::string textPath;
    std::string error;
    if (!PrepareTrnFiles(record.m_sInputFile, xmlPath, textPath, error)) {
        plat::ui::messageBox(error, "", plat::msgbox::MB_OK);
        return 0;
    }
    // The splitter made two "~sm" files and their ".xml" and ".txt" companions: the record keeps
    // the two names so that clean-up removes all four.
    record.m_sWorkFile1 = xmlPath.substr(0, xmlPath.size() - std::strlen(".xml"));
    record.m_sWorkFile2 = textPath.substr(0, textPath.size() - std::strlen(".txt"));
    // Taken before m_sInputFile is overwritten below; afterwards only the temporary text's name
    // would be left.
    record.m_sFileName = std::filesystem::path(record.m_sInputFile).filename().string();
    m_strInputFile = textPath;
    record.m_sInputFile = textPath;
    try {
        CParseTrnAnnotations annotations;
        std::string description;
        // The old data is deleted only once Parse has returned, so an exception leaves the record
        // with what it had.
        CPtfData* data = annotations.Parse(xmlPath, description);
        delete record.m_pPtfData;
        record.m_pPtfData = data;
        // A description of 300 characters gives 254 here, while the record's own title keeps all
        // 300.
        record.GetAuxData().m_strTxTitle = description.substr(0, 254);
        record.m_sTitle = description;
    } catch (CVXException* error) {
        VXLogPPWarnF("CTZTxImportWiz::PrepareTrnTranscript() Exception: %s\n",
                     error->GetError().substr(0, 255).c_str());
        // The exception arrives by pointer, so this handler has to free it.
        delete error;
        return 0;
    }
    return 1;
}

// The annotation pages are shifted only after a successful read, by the m_nFirstPage that stands
// at that point.
int CTZTxImportWiz::ReadTrnTranscript(CTxImportData& record) {
    const int result = ReadTranscript(record, false);
    if (result != 0) FixupTrnAnnotationPageNumbers(record);
    return result;
}

void CTZTxImportWiz::FixupTrnAnnotationPageNumbers(CTxImportData& record) {
    if (record.m_pPtfData != nullptr) ShiftTrnAnnotationPages(*record.m_pPtfData, m_nFirstPage);
}

}  // namespace impora
