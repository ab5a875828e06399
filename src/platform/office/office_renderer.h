#pragma once

#include <QByteArray>
#include <QString>

// LibreOffice run without a window: older .doc templates become .docx, and filled documents
// become PDF for the preview and for printing. Results are cached by the SHA-256 of the input,
// so a second preview of the same document costs nothing. LibreOffice runs with a profile of
// our own under the cache folder, so it never meets the user's open LibreOffice.
class TOfficeRenderer {
  public:
    // FILORA_SOFFICE when set, else "soffice" or "libreoffice" on PATH; empty when none.
    static QString SofficeProgram();
    static bool Available();

    // The folder of the cache and the profile: <cache location>/office unless set (tests).
    static QString CacheFolder();
    static void SetCacheFolder(const QString& folder);
    // Longest a conversion may run before it is stopped.
    static void SetTimeoutMs(int ms);

    // .doc -> .docx, once per content.
    static bool ConvertToDocx(const QByteArray& doc, QByteArray* docx, QString* error);
    // .docx -> PDF file in the cache, once per content.
    static bool RenderPdf(const QByteArray& docx, QString* pdfFile, QString* error);

    // Any conversion LibreOffice offers, once per content: filter as --convert-to takes it
    // ("xls:MS Excel 97"), the result's bytes in output.
    static bool ConvertFile(const QByteArray& input, const QString& inputSuffix,
                            const QString& filter, const QString& outputSuffix, QByteArray* output,
                            QString* error);

    // Starting LibreOffice takes seconds; a conversion handed to an instance that already
    // runs takes a fraction of one. With this on, one instance on our profile is kept ready
    // and every conversion is handed to it (one that ended is started again). It is ended when
    // this is switched off or the program exits.
    static void KeepWarm(bool on);
    // Ends the idle instance, if any.
    static void StopWarm();

  private:
    static bool Convert(const QByteArray& input, const QString& inputSuffix, const QString& filter,
                        const QString& outputSuffix, QString* output, QString* error);
};
