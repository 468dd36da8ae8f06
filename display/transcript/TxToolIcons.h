#pragma once

// Gives the transcript tool bar's commands (save as, properties, print preview, print, search,
// find previous and next, play video) pictures of our own, 16 x 16 on a transparent ground.
// A command that already has an icon (the program's own resource) keeps it.
void RegisterTxToolIcons();
