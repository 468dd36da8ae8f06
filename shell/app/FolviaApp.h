#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBasePubMainFrm;
class CTxImportLocale;

namespace plat::ui {
class Window;
}

// The viewer's application object: brings the process up in a fixed order of named steps,
// opens a file named on the command line, and tears everything down again in a fixed order.
// Steps whose service does not exist in this program keep their place and do nothing; steps
// whose service comes later run the hook given for them, when one is given.
class CFolviaApp {
public:
    // One step of start-up or shutdown, in its place; a step of start-up that answers false
    // ends the start.
    struct Step {
        int number;
        const char* name;
        std::function<bool()> run;
        // A step that may wait on the user (a file's warnings and questions) reads its settings
        // afresh; any other reads them in one transaction.
        bool waitsOnUser = false;
    };

    // Services that other parts of the program provide later; an empty hook does nothing.
    struct Services {
        std::function<void()> startImageLibrary;       // start 16 (callback, plug-ins, format ids)
        std::function<void()> startPdfLibrary;         // start 17
        std::function<void()> startDocumentViewer;     // start 24
        std::function<void()> setupPrintController;    // start 25
        std::function<void()> releasePrintController;  // exit 5
        std::function<void()> releaseDocUiController;  // exit 6
        std::function<void()> releaseDocController;    // exit 7
        std::function<void()> releaseImageLibrary;     // exit 12
        std::function<void()> releaseDocumentViewer;   // exit 13
    };

    using FrameFactory = std::function<std::unique_ptr<CBasePubMainFrm>()>;

    CFolviaApp();
    ~CFolviaApp();
    CFolviaApp(const CFolviaApp&) = delete;
    CFolviaApp& operator=(const CFolviaApp&) = delete;

    // The application object of the process (the last one constructed), or null.
    static CFolviaApp* Current();

    // The arguments after the program's name.
    void SetCommandLine(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    // Where the main frame comes from (by default the viewer's frame); without one start-up fails.
    void SetFrameFactory(FrameFactory factory) { m_frameFactory = std::move(factory); }

    bool InitInstance();
    int ExitInstance();

    std::vector<Step> StartSteps();
    std::vector<Step> ExitSteps();

    CBasePubMainFrm* GetMainFrame() const { return m_pMainFrame.get(); }
    const std::string& GetAppName() const { return m_strAppName; }
    // The file the command line named (empty when none).
    const std::string& GetCommandLineFile() const { return m_strCommandLineFile; }
    // Resolves and opens the command-line file (start step 22).
    void OpenCommandLineFile();

    Services m_services;
    // The folder a relative command-line name is tried against after the current folder; by
    // default the running program's folder.
    std::string m_strProgramFolder;
    // The names of the steps run, in order (for diagnostics and tests).
    std::vector<std::string> m_stepsRun;
    std::shared_ptr<CTxImportLocale> m_pLocale;

private:
    void InitLogging();
    // With batchReads, each step's settings reads share one transaction (see Step::waitsOnUser).
    bool RunSteps(const std::vector<Step>& steps, const char* prefix, bool batchReads);

    std::string m_strAppName;
    std::vector<std::string> m_arguments;
    std::string m_strCommandLineFile;
    FrameFactory m_frameFactory;
    std::unique_ptr<CBasePubMainFrm> m_pMainFrame;
};

// The program's version and notice text (the log's header and the about box show them).
inline constexpr const char* kViewerVersion = "6.6.0.48";
inline constexpr const char* kViewerNotice = "Copyright (c) Tessaly. All rights reserved.";

// The profile that holds the main frame's placement, below the current user's settings.
inline constexpr const char* kViewerProfileKey = "Software\\Tessaly\\Scrivex Bundle Viewer";

// The image library's format ids of the program's plug-ins; -1 until the library is started
// (defined by the image engine).
extern int g_fifJBIG2;
extern int g_fifPEX;
extern int g_fifPDF;

// The main window of the current application, or null when there is none (yet or any more).
plat::ui::Window* GetMainWndHandle();
plat::ui::Window* GetMainFrameWnd();
// The settings root key of the suite below the current user.
const char* GetProductRegistryKey();
