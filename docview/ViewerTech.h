#pragma once

// The document-viewing layer's start and stop for the whole process. Every user takes one
// reference and gives it back: the application, each document-view window and each page list.
// The first reference starts the layer (its scratch folder below the private temporary folder);
// the last one stops it.

// Takes a reference. False, with the reference given back, when the layer cannot start.
bool ViewerTechInit();
// Gives a reference back; the last one stops the layer. More releases than starts are ignored.
void ViewerTechDeInit();
// The references taken and not given back.
int ViewerTechStartCount();
