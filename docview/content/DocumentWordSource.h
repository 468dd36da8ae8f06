#pragma once

// Registers the content indexer as the word index's source of native-document words, so a
// native-document exhibit is indexed word by word.
void RegisterDocumentWordSource();
