#pragma once
#include <list>
#include <string>

#include "bundle/model/ContentId.h"

namespace cui {

// The controller behind the user's commands on the bundle's documents: delete a document and
// show its properties (always read-only in the viewer). Only data type 1 (document) is acted on.
class CPubDocUIController {
public:
    static constexpr int kDocument = 1;
    static constexpr int kPropertiesIcon = 3579;
    // String 24466, the built-in document types separated by ";": empty in this program.
    static constexpr const char* kBuiltInDocumentTypes = "";

    CPubDocUIController();
    virtual ~CPubDocUIController();
    bool Initialize();
    bool DeInitialize();

    bool DeleteContent(const CContentId& id, int dataType);
    bool DeleteDocument(const CContentId& id);
    void EditProperties(const CContentId& id, int dataType, bool readOnly);
    // Shows the wizard library's dialog over the document's record; nothing is written back.
    // False when the record cannot be read or the dialog is not there.
    bool EditDocumentProperties(const CContentId& id, bool readOnly);
    // The remembered types, then the built-in ones not listed yet (letter case ignored).
    void CollectDocumentTypes(std::list<std::string>& types,
                              const std::string& builtIn = kBuiltInDocumentTypes);
};

}  // namespace cui

cui::CPubDocUIController* RqxGetPubDocUIController();
void RqxDestroyPubDocUIController();
