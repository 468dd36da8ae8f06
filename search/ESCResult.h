#pragma once

// The number every word-index operation answers: 0 for success, otherwise the reason of the
// failure. The values are part of the engine's interface and never change.
enum ESCResult : int {
    ESCR_SUCCESS = 0,
    ESCR_FAILED = 1,                  // an argument or an entry could not be used
    ESCR_OUT_OF_MEMORY = 2,           // a file could not be mapped: not enough memory
    ESCR_SYSTEM_ERROR = 3,            // a file could not be mapped: any other system error
    ESCR_CANCELLED = 4,               // the user cancelled through the progress sink
    ESCR_DB_NOT_OPEN = 5,             // the client is not open
    ESCR_LOOKUP_SIZE_FAILED = 7,      // a lookup file could not be sized
    ESCR_WIX_CREATE_FAILED = 12,      // a ".wix" file could not be created
    ESCR_STORE_DOCUMENT_FAILED = 16,  // storing a document's index failed
    ESCR_QUERY_MALFORMED = 23,        // the query is not well formed
    ESCR_QUERY_NO_TERMS = 24,         // the query holds no term
    ESCR_NO_ROWS = 25,                // a location view has no first row
    ESCR_LOCATION_NOT_FOUND = 26,     // no page or speech row holds the location
    ESCR_VT_LOCATION_NOT_FOUND = 27,  // no document-view row holds the location
    ESCR_NO_LOCATION_INDEX = 28,      // the document has no page or line index
    ESCR_TABLE_UNAVAILABLE = 30,      // a table could not be had
    ESCR_FILE_OPEN_FAILED = 31,       // the content file could not be opened
    ESCR_ITEM_REFUSED = 32,           // the indexer's sink refused to go on
    ESCR_FILE_CLOSE_FAILED = 33,      // closing the content file failed
    ESCR_LOGIN_LOCK_FAILED = 34,      // the login lock could not be taken
    ESCR_INDEX_TOO_OLD = 37,          // the index version is too old
    ESCR_INDEX_TOO_NEW = 38,          // the index version is too new
    ESCR_NO_WORD_WHEEL = 46,          // the document's word-wheel table cannot be had
};
