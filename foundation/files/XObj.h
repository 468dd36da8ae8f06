#pragma once

// Common base of the library's file and path objects; it carries nothing.
class XObj {};
