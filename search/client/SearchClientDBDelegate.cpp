/*
 * Answers a search client's catalogue questions with constants instead of a database. A table set
 * made here yields the single document id 1 with the type copied in at its creation, so a type
 * stored later reaches only tables made afterwards. Both selections ignore their arguments and
 * merely rewind the set; Next then delivers the row once and reports the end until the next
 * rewind.
 */
#include "search/client/SearchClientDBDelegate.h"

ESCResult CDefaultDocTableSet::SelectDocuments(const unsigned long*, unsigned, unsigned long, int) {
    m_bDelivered = false;
    return ESCR_SUCCESS;
}

ESCResult CDefaultDocTableSet::SelectDocument(NDocumentsTbl::EDocType, const std::string&) {
    m_bDelivered = false;
    return ESCR_SUCCESS;
}

bool CDefaultDocTableSet::Next(std::uint32_t& docId, NDocumentsTbl::EDocType& type) {
    // Once the document was delivered, both out parameters keep what the caller had in them.
    if (m_bDelivered) return false;
    m_bDelivered = true;
    docId = 1;
    type = m_type;
    return true;
}

ESCResult CDefaultSearchClientDBDelegate::OpenCatalog(const std::string&, int) {
    return ESCR_SUCCESS;
}

bool CDefaultSearchClientDBDelegate::OnVersionMismatch() {
    return true;
}

ESCResult CDefaultSearchClientDBDelegate::GetBuildNumbers(std::uint32_t& buildNumber,
                                                          std::uint32_t& wheelNumber, std::uint32_t& third,
                                                          std::uint32_t) {
    buildNumber = 0;
    wheelNumber = 0;
    third = 0;
    return ESCR_SUCCESS;
}

ESCResult CDefaultSearchClientDBDelegate::GetMajorVersion(std::uint32_t& value) {
    value = 2;
    return ESCR_SUCCESS;
}

ESCResult CDefaultSearchClientDBDelegate::GetMinorVersion(std::uint32_t& value) {
    value = 2;
    return ESCR_SUCCESS;
}

std::uint32_t CDefaultSearchClientDBDelegate::GetMaxDocId() {
    return 1;
}

std::unique_ptr<IDocumentsTableSet> CDefaultSearchClientDBDelegate::GetDocumentsTableSet() {
    return std::make_unique<CDefaultDocTableSet>(m_docType);
}
