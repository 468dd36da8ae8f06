#pragma once

// Gives the transcript tool bar's commands (save as, properties, print preview, print, search,
// find previous and next, play video) the program's tool-bar pictures, the same that every other
// bar shows for the same command.
void RegisterTxToolIcons();
