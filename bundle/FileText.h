#pragma once
// The whole-file and path helpers of the package reader and writer live in the foundation.
#include "foundation/files/FileText.h"
