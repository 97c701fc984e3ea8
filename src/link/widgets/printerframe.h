#pragma once
// The printer frame PrinterFrame: shown in the main window's client area
// while print texts are sent to the printer ("Download") or read back
// ("Upload"). It holds the print frame DruckerPrintFrame with its ruler, the
// read-only parameter views, the progress bar and the OK button, and drives
// the transfer step machines from four timers on the user-interface thread,
// one step per tick: the next tick follows at once after a step that
// advanced and 10 ms after one that waited or failed.
//
// The main window's four transfer commands reach it through
// sendTextToPrinter(), fetchTextFromPrinter(), sendGroupToPrinter() and
// fetchGroupFromPrinter(), after the main window's
// transfer guard (no transfer while the printer updates its date).
#include "link/printerrecovery.h"
#include "link/printtransfer.h"
#include "link/slotverifier.h"

#include <QWidget>

#include <QDate>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace tamrix {

class ImageView;
class ReadGroupWindow;
class MainWindow;
class PrintFrame;

// The printer frame (object name Frame_Drucker).
class PrinterFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kTitleKey = "Form_Main->Frame_Drucker->AnsiString_ObenElse";
    static constexpr const char *kTempFileName = "Drucker.tmx";
    static constexpr int kTickMs = 10;

    enum class Transfer {
        None,
        Download,
        Upload,
        DownloadGroup,
        UploadGroup
    };

    // `groupWindow` shows what the group transfers sent or read; the frame
    // does not own it.
    PrinterFrame(MainWindow &main, TransferPrinter &printer, TransferRenderer renderer,
                 ReadGroupWindow *groupWindow, QWidget *parent = nullptr);
    ~PrinterFrame() override;

    // --- the main window's commands -----------------------------------------
    void sendTextToPrinter();
    void fetchTextFromPrinter();
    void sendGroupToPrinter();
    void fetchGroupFromPrinter();

    // Opening: the work-frame protocol, the selected print text copied in
    // through the temporary file, progress hidden, timers stopped.
    void openFrame();
    // BitBtn_OK: gives the main window back.
    void confirm();

    // The four actions (the hidden speed buttons).
    void runDownload();
    void runUpload();
    void runGroupDownload();
    void runGroupUpload();

    // --- state ------------------------------------------------------------------
    Transfer running() const { return m_running; }
    bool isTransferRunning() const { return m_running != Transfer::None; }
    PrintFrame *printFrame() const { return m_printFrame; }
    QProgressBar *progressBar() const { return m_progress; }
    // Beside the progress bar during group transfers: which print text is
    // being sent or read ("3 / 8"); hidden for single transfers.
    QLabel *groupPositionLabel() const { return m_groupPosition; }
    QGroupBox *progressGroup() const { return m_progressGroup; }
    QGroupBox *parameterGroup() const { return m_paramGroup; }
    QPushButton *okButton() const { return m_ok; }
    QToolButton *actionButton(Transfer t) const;
    QLineEdit *parameterEdit(const QString &name) const;
    ReadGroupWindow *groupWindow() const { return m_groupWindow; }

    // The pause after a step that waited or failed (10 ms; tests may shorten
    // it); a step that advanced is followed by the next one at once.
    void setTickInterval(int ms);
    // Whether the last download was read back and found as sent (the
    // setting "Download prüfen" of Tamrix.ini), and the message of a
    // check that found a difference.
    bool lastDownloadVerified() const { return m_lastVerified; }
    // Whether downloads are to be checked (read from Tamrix.ini each time).
    bool verifyWanted() const;
    QString lastVerifyMessage() const { return m_lastVerifyMessage; }
    // What the last failed transfer left, once the printer was put back (or
    // given up on): the printer's state (0: it did not answer) and the
    // contents of the slots a download went to.
    struct Left {
        int state = 0;
        QList<std::pair<int, SlotClass>> slotClasses;
    };
    const std::optional<Left> &lastLeft() const { return m_lastLeft; }

    // Called before the group window is shown modally (tests close it).
    std::function<void(ReadGroupWindow *)> beforeGroupWindow;

signals:
    // A transfer (or its retry) begins.
    void transferStarted(Transfer transfer);
    // A transfer ended with its result (after its messages).
    void transferFinished(Transfer transfer, int result);

private:
    void layOutParameterRows();
    void buildLayout();
    void defineTexts();
    QString tempFile() const;
    void copyIntoFrame(int number);
    void fillParameterViews();
    void showUnknownParameters();
    void applyContents(PrintFrame *frame, const SlotContents &contents);
    void begin(Transfer t);
    void end();
    void stopTimers();
    void setButtonsEnabled(bool enabled);
    void startDownload();
    void startUpload();
    void startDownloadGroup();
    void startUploadGroup();
    void tickDownload();
    void tickUpload();
    void tickGroupDownload();
    void tickGroupUpload();
    void finishDownload(int result, bool group);
    void startVerify(bool group);
    void tickVerify();
    void finishVerify(int result, const QString &text);
    void finishUpload(int result, bool group);
    // After a failure with the printer asked for 'PC': the recovery machine
    // runs (ticked by the recovery timer) before the message; false when
    // there is nothing to put back.
    bool startRecovery(int result, bool group, bool download);
    QString failureMessage(const char *name) const;
    void tickRecovery();
    void closeFrame();
    void showGroupPosition(int number);
    void scheduleNextStep(QTimer *timer, bool advanced);

    MainWindow &m_main;
    TransferPrinter &m_printer;
    TransferRenderer m_renderer;
    ReadGroupWindow *m_groupWindow;
    std::unique_ptr<DownloadMachine> m_download;
    std::unique_ptr<UploadMachine> m_upload;
    std::unique_ptr<GroupDownload> m_groupDownload;
    std::unique_ptr<GroupUpload> m_groupUpload;
    Transfer m_running = Transfer::None;
    int m_retryFoundState = 0; // the state a failed first attempt found, for its retry
    int m_number = 1;
    int m_tickMs = kTickMs;

    PrintFrame *m_printFrame = nullptr;
    ImageView *m_ruler = nullptr;
    QGroupBox *m_paramGroup = nullptr;
    std::array<QLineEdit *, 5> m_edits{};
    QGroupBox *m_orientationGroup = nullptr;
    QRadioButton *m_orientation0 = nullptr;
    QRadioButton *m_orientation180 = nullptr;
    QGroupBox *m_progressGroup = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_groupPosition = nullptr;
    QWidget *m_bottom = nullptr;
    QPushButton *m_ok = nullptr;
    QToolButton *m_btnDownload = nullptr;
    QToolButton *m_btnUpload = nullptr;
    QToolButton *m_btnDownloadGroup = nullptr;
    QToolButton *m_btnUploadGroup = nullptr;
    QTimer *m_downloadTimer = nullptr;
    QTimer *m_uploadTimer = nullptr;
    QTimer *m_downloadGroupTimer = nullptr;
    QTimer *m_uploadGroupTimer = nullptr;
    QTimer *m_verifyTimer = nullptr;
    QTimer *m_recoveryTimer = nullptr;
    std::unique_ptr<PrinterRecovery> m_recovery;
    bool m_recovered = false; // the failure being finished was recovered from
    int m_recoveryResult = 0;
    bool m_recoveryGroup = false;
    bool m_recoveryDownload = false;
    std::optional<Left> m_lastLeft;
    std::unique_ptr<SlotVerifier> m_verifier;
    std::vector<std::pair<int, SlotImage>> m_sentImages;
    bool m_lastVerified = false;
    QString m_lastVerifyMessage;
    bool m_cursorOverridden = false;
};

} // namespace tamrix
