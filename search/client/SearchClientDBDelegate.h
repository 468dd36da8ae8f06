#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "search/DocumentsTbl.h"
#include "search/ESCResult.h"

// The documents of a catalogue that a search selects, read one after another.
class IDocumentsTableSet {
public:
    virtual ~IDocumentsTableSet() = default;
    // Selects the documents to search: the caller's id list (may be null), its length, the
    // search flags and the client's search option. 0 on success.
    virtual ESCResult SelectDocuments(const unsigned long* docIds, unsigned count, unsigned long flags,
                                      int searchOption) = 0;
    // Selects the document of the given type and key. 0 on success.
    virtual ESCResult SelectDocument(NDocumentsTbl::EDocType type, const std::string& key) = 0;
    // The next selected document; false after the last.
    virtual bool Next(std::uint32_t& docId, NDocumentsTbl::EDocType& type) = 0;
};

// The catalogue of one document, id 1, of the stored type: every selection yields it.
class CDefaultDocTableSet : public IDocumentsTableSet {
public:
    explicit CDefaultDocTableSet(NDocumentsTbl::EDocType type) : m_type(type) {}
    ESCResult SelectDocuments(const unsigned long* docIds, unsigned count, unsigned long flags,
                              int searchOption) override;
    ESCResult SelectDocument(NDocumentsTbl::EDocType type, const std::string& key) override;
    bool Next(std::uint32_t& docId, NDocumentsTbl::EDocType& type) override;

private:
    NDocumentsTbl::EDocType m_type;
    bool m_bDelivered = false;
};

// Through this a search client consults the catalogue of its documents: which build is current,
// which version the index has, which documents exist and of which type. Only what opening,
// building and searching ask is here.
class ISearchClientDBDelegate {
public:
    virtual ~ISearchClientDBDelegate() = default;
    virtual ESCResult OpenCatalog(const std::string& folder, int connection) = 0;
    // Called when the index version does not fit; whether to go on.
    virtual bool OnVersionMismatch() = 0;
    virtual ESCResult GetBuildNumbers(std::uint32_t& buildNumber, std::uint32_t& wheelNumber,
                                      std::uint32_t& third, std::uint32_t fourth) = 0;
    virtual ESCResult GetMajorVersion(std::uint32_t& value) = 0;
    virtual ESCResult GetMinorVersion(std::uint32_t& value) = 0;
    virtual std::uint32_t GetMaxDocId() = 0;
    // A new documents table over the catalogue.
    virtual std::unique_ptr<IDocumentsTableSet> GetDocumentsTableSet() = 0;
    virtual void SetDocType(NDocumentsTbl::EDocType /*type*/) {}
};

// A catalogue without a database: version 2.2, build and wheel 0, one document (id 1) of the
// type given to SetDocType.
class CDefaultSearchClientDBDelegate : public ISearchClientDBDelegate {
public:
    ESCResult OpenCatalog(const std::string& folder, int connection) override;
    bool OnVersionMismatch() override;
    ESCResult GetBuildNumbers(std::uint32_t& buildNumber, std::uint32_t& wheelNumber, std::uint32_t& third,
                              std::uint32_t fourth) override;
    ESCResult GetMajorVersion(std::uint32_t& value) override;
    ESCResult GetMinorVersion(std::uint32_t& value) override;
    std::uint32_t GetMaxDocId() override;
    std::unique_ptr<IDocumentsTableSet> GetDocumentsTableSet() override;
    void SetDocType(NDocumentsTbl::EDocType type) override { m_docType = type; }
    NDocumentsTbl::EDocType GetDocType() const { return m_docType; }

private:
    NDocumentsTbl::EDocType m_docType = static_cast<NDocumentsTbl::EDocType>(0);
};
