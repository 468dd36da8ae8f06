#pragma once

// The command, message and window ids that the viewer's frame, its pages, the navigation pane
// and the bundle commands share, so that every part of the program uses the same numbers.

// Menus and tool bars.
constexpr int IDR_MAINFRAME = 129;         // the main menu, its accelerators and the frame
constexpr int IDR_TAB_CONTEXT_MENU = 131;  // "Tab Context Menu": Close All, Close All But This
constexpr int IDR_COMMAND_ICONS = 8179;    // the tool-bar resource that gives commands their icons
constexpr int IDR_BUNDLE_TOOLBAR = 8158;

// Why the transcript commands of the menu are grey while no transcript is in front (a document
// page, or no page at all).
inline constexpr const char* kNoTranscriptInFront = "There is no transcript in front.";

// Window messages to the main frame (WM_USER + 2006 and + 2009).
constexpr int WM_CURRENT_TRANSCRIPT_QUERY = 3030;  // WPARAM: a CContentId* to fill; non-zero when found
constexpr int WM_TRANSCRIPT_VIDEO_STARTING = 3033;

// Child windows of the main frame.
constexpr int ID_NAVIGATION_PANE = 59648;  // the docking pane at the left (0xE900)
constexpr int ID_NAVIGATION_PANE_2 = 59649;
constexpr int ID_MAIN_STATUS_BAR = 59393;

// Commands of the tab context menu.
constexpr int ID_WINDOW_CLOSE_ALL = 32771;
constexpr int ID_WINDOW_CLOSE_ALL_BUT_THIS = 32772;

// The transcript command "Link": pages handle it, the navigation pane never sees it.
constexpr int ID_TRANSCRIPT_LINK = 32958;

// Menu 129: File.
constexpr int ID_FILE_OPEN_BUNDLE = 32869;
constexpr int ID_SAVE_BUNDLE_SCRIVEX = 32877;
constexpr int ID_SAVE_BUNDLE_ZEVUDEZIR4 = 32879;
constexpr int ID_SAVE_BUNDLE_TVX = 32880;
constexpr int ID_SAVE_BUNDLE_SBF = 32875;
constexpr int ID_SAVE_BUNDLE_MDB = 32876;
constexpr int ID_SAVE_TX_SCRIVEX = 33017;
constexpr int ID_SAVE_TX_ASCII = 33018;
constexpr int ID_SAVE_TX_RTF = 33019;
constexpr int ID_SAVE_TX_XML = 33020;
constexpr int ID_SAVE_TX_PTF = 33037;
constexpr int ID_SAVE_TX_SBF = 33058;
constexpr int ID_SAVE_TX_OTHER = 33059;
constexpr int ID_SAVE_DOC_PEX = 33021;
constexpr int ID_SAVE_DOC_NATIVE = 33022;
constexpr int ID_SAVE_DOC_IMAGE = 33023;
constexpr int ID_SETUP_TX_FULL = 32790;
constexpr int ID_SETUP_TX_CONDENSED = 32791;
constexpr int ID_SETUP_TX_WORD_INDEX = 32792;
constexpr int ID_SETUP_TX_COVER = 33070;
constexpr int ID_SETUP_TX_ERRATA = 33071;
constexpr int ID_SETUP_TX_CERTIFICATE = 33085;
constexpr int ID_SETUP_DOC_FULL = 32979;
constexpr int ID_SETUP_DOC_CONDENSED = 32980;
constexpr int ID_PREVIEW_TX_FULL = 32793;
constexpr int ID_PREVIEW_TX_CONDENSED = 32814;
constexpr int ID_PREVIEW_TX_WORD_INDEX = 32815;
constexpr int ID_PREVIEW_TX_COVER = 33068;
constexpr int ID_PREVIEW_TX_ERRATA = 33069;
constexpr int ID_PREVIEW_TX_CERTIFICATE = 33086;
constexpr int ID_PREVIEW_DOC_FULL = 32975;
constexpr int ID_PREVIEW_DOC_CONDENSED = 32976;
constexpr int ID_PRINT_TX_FULL = 32816;
constexpr int ID_PRINT_TX_CONDENSED = 32797;
constexpr int ID_PRINT_TX_WORD_INDEX = 32798;
constexpr int ID_PRINT_TX_COVER = 33062;
constexpr int ID_PRINT_TX_ERRATA = 33063;
constexpr int ID_PRINT_TX_CERTIFICATE = 33087;
constexpr int ID_PRINT_DOC_FULL = 32977;
constexpr int ID_PRINT_DOC_CONDENSED = 32978;
constexpr int ID_BUNDLE_PROPERTIES = 32870;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_SAVE_BUNDLE_BUTTON = 32987;

// Menu 129: Edit.
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_FIND = 32946;
constexpr int ID_EDIT_FIND_NEXT = 32931;
constexpr int ID_EDIT_FIND_PREVIOUS = 32930;
constexpr int ID_EDIT_GOTO = 32844;
constexpr int ID_EDIT_PROPERTIES = 32845;

// Menu 129: View.
constexpr int ID_VIEW_WORD_INDEX = 33024;
constexpr int ID_VIEW_VIDEO_PLAYER = 33025;
constexpr int ID_VIEW_BUNDLE_COVER = 32846;
constexpr int ID_VIEW_TX_COVER = 33055;
constexpr int ID_VIEW_ERRATA = 32847;
constexpr int ID_VIEW_SIGNATURE = 32848;
constexpr int ID_VIEW_CERTIFICATE = 33088;
constexpr int ID_ZOOM_IN = 33026;
constexpr int ID_ZOOM_OUT = 33027;
constexpr int ID_ZOOM_CUSTOM = 33028;
constexpr int ID_IMAGE_BEST_FIT = 1434;
constexpr int ID_IMAGE_FIT_WIDTH = 1433;
constexpr int ID_IMAGE_ZOOM_IN = 1443;
constexpr int ID_IMAGE_ZOOM_OUT = 1431;
constexpr int ID_IMAGE_ZOOM_CUSTOM = 32982;
constexpr int ID_IMAGE_ACTUAL_SIZE = 32860;
constexpr int ID_IMAGE_ROTATE_LEFT = 1444;
constexpr int ID_IMAGE_ROTATE_RIGHT = 1445;
constexpr int ID_IMAGE_ROTATE_180 = 1446;

// Menu 129: Tools and Help.
constexpr int ID_TOOLS_OPTIONS = 32864;
constexpr int ID_TOOLS_SCHEDULE_REPORTER = 33030;
constexpr int ID_HELP_CONTENTS = 33050;
constexpr int ID_HELP_PRIVACY = 33084;
constexpr int ID_APP_ABOUT = 33031;
