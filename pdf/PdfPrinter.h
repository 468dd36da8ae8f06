#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "pdf/PdfPrinterDriver.h"

namespace plat::gfx {
class PrintContext;
}
namespace plat::ui {
class Window;
}

// The failure raised inside a PDF print job; its message is kept in a buffer of 1024 characters.
class CPdfPrintException : public std::exception {
public:
    explicit CPdfPrintException(const std::string& message);
    CPdfPrintException(const CPdfPrintException& other);
    const char* what() const noexcept override { return m_szMessage; }

private:
    char m_szMessage[1024];
};

// Turns a print job into a PDF file through the virtual PDF printer: a print profile of its own
// on the printer (its output folder the chosen path's), a job on the printer whose device
// context the caller's page function draws into, the wait for the printer's file-saved event
// and for the file to open, and the offer to open the file. One object serves one job:
// SetPageCount, SetOutputPath or PromptForOutputPath, Print, then perhaps DisplayPdf. The
// printer's earlier active profile is restored, and the added profile deleted, after every job.
class CPdfPrinter {
public:
    // Draws every page of the job into the context; false when it failed. The context is lent:
    // the function may move it away while it prints but gives it back before returning.
    using PageFunction = std::function<bool(std::unique_ptr<plat::gfx::PrintContext>& dc)>;

    static constexpr const char* kSettingsKey =
        "Software\\Mardane\\Mardane Scrivex Manager\\Settings\\PDFPrinting";
    static constexpr const char* kFileSavedEvent = "NOVAPDF_EVENT_FILE_SAVED";

    // The driver is the process's virtual PDF printer unless one is given (not owned).
    CPdfPrinter(const std::string& printerName, const std::string& profileName, PageFunction pagePrinter,
                IPdfPrinterDriver* driver = nullptr);
    virtual ~CPdfPrinter();

    // Asks for the output path in a "Save As PDF" dialog; false when the user cancelled (the
    // path then stays as it was).
    virtual bool PromptForOutputPath(const std::string& initialName, plat::ui::Window* owner);
    // Runs the job; false when it failed (a failure has been shown and logged) or the page
    // function answered false.
    virtual bool Print();
    // Offers to open the written file with the desktop's program for it.
    virtual void DisplayPdf();
    // The wait for the file-saved event from the per-page time of the settings (1000 ms unless
    // set; 0xFFFFFFFF waits without limit), at least ten seconds.
    virtual void SetPageCount(unsigned pages);

    void SetOutputPath(const std::string& path);
    const std::string& GetOutputPath() const { return m_strOutputPath; }
    const std::string& GetOutputFolder() const { return m_strOutputFolder; }
    const std::string& GetOutputFileName() const { return m_strOutputFileName; }
    std::uint32_t GetWait() const { return m_nWait; }

    // The pauses of the file checks; tests replace them.
    void SetSleep(std::function<void(unsigned milliseconds)> sleep) { m_sleep = std::move(sleep); }

protected:
    virtual void SetupProfile();
    virtual void StartPrint();
    virtual void EndPrint();
    virtual void ReleasePrinter();
    // Waits for the file-saved event and then until the file opens; false when it never does.
    bool FileSaved();

private:
    // Raises the driver failure "Nova API <operation> returned <result>".
    [[noreturn]] static void ThrowApiFailure(const char* operation, long result);
    IPdfPrinterOptions& Options();

    std::uint32_t m_nWait = 0xFFFFFFFF;
    std::unique_ptr<IPdfPrinterOptions> m_pOptions;
    PageFunction m_pagePrinter;
    std::string m_strPrinterName;
    bool m_bInitialised = false;
    bool m_bPrinterOpen = false;
    std::unique_ptr<SPdfDevMode> m_pDevMode;
    std::unique_ptr<plat::gfx::PrintContext> m_hDC;
    std::string m_strProfileName;
    bool m_bProfileAdded = false;
    std::string m_strNewProfileId;
    std::string m_strPreviousProfileId;
    std::string m_strOutputFolder;
    std::string m_strOutputFileName;
    std::string m_strOutputPath;
    IPdfPrinterDriver* m_pDriver;
    std::function<void(unsigned)> m_sleep;
};
