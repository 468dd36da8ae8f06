#pragma once

// Registers the preview's strings, button pictures and dialog template once per process.
void RegisterPreviewResources();
