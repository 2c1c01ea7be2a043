// SPDX-License-Identifier: GPL-3.0-or-later
// The driver editor.
#include "ui/editors/TFmNote.h"

#include "files/AtomicFile.h"
#include "files/DriverText.h"
#include "files/MessageService.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/OpenerCentring.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace kestrin {

namespace {

const FileDialogSetup kSaveDriverFile{FileDialogSetup::Mode::Save, "Save Driver File as", "drr",
                                     {"Driver Files (*.drr)", "All Files (*)"}};

} // namespace

TFmNote::TFmNote(DialogService& dialogs, std::function<void()> chooseDriver, QWidget* parent)
    : QDialog(parent), mDialogs(dialogs), mChooseDriver(std::move(chooseDriver)), mMoDrivers(new QPlainTextEdit(this))
{
    setObjectName("TFmNote");
    new OpenerCentring(*this);
    mMoDrivers->setObjectName("MoDrivers");
    mMoDrivers->setFrameStyle(QFrame::NoFrame);
    mMoDrivers->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMoDrivers->setWordWrapMode(QTextOption::NoWrap);
    mMoDrivers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mMoDrivers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mMoDrivers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* choose = new QPushButton("C&hoose Driver File", this);
    choose->setObjectName("BtnChooseFile");
    auto* save = new QPushButton("&Save File", this);
    save->setObjectName("BtnSaveFile");
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("BtnClose");
    for (QPushButton* button : {choose, save, close})
        button->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TFmNote::BtnChooseFileClick);
    connect(save, &QPushButton::clicked, this, &TFmNote::BtnSaveFileClick);
    connect(close, &QPushButton::clicked, this, &TFmNote::BtnCloseClick);

    mEdGoToDay = new QLineEdit(this);
    mEdGoToDay->setObjectName("EdGoToDay");
    mEdGoToDay->setToolTip("Type a time and press Enter to go to the first record at or after it");
    mEdGoToDay->setFixedWidth(QFontMetrics(mEdGoToDay->font()).horizontalAdvance("0000000000"));
    auto* goToLabel = new QLabel("&Go to time", this);
    goToLabel->setBuddy(mEdGoToDay);
    connect(mEdGoToDay, &QLineEdit::returnPressed, this, [this] { goToTime(mEdGoToDay->text()); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choose);
    bottom->addSpacing(12);
    bottom->addWidget(goToLabel);
    bottom->addWidget(mEdGoToDay);
    bottom->addStretch(1);
    bottom->addWidget(save);
    bottom->addWidget(close);
    // The two header lines stay in sight once the text scrolls past them, moving sideways
    // with the columns.
    mHeader = new QPlainTextEdit(this);
    mHeader->setObjectName("MoHeader");
    mHeader->setReadOnly(true);
    mHeader->setFrameStyle(QFrame::NoFrame);
    mHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
    mHeader->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mHeader->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mHeader->setFocusPolicy(Qt::NoFocus);
    mHeader->setFont(mMoDrivers->font());
    mHeader->setFixedHeight(QFontMetrics(mMoDrivers->font()).lineSpacing() * 2 + 8);
    mHeader->setBackgroundRole(QPalette::AlternateBase);
    mHeader->hide();
    connect(mMoDrivers->horizontalScrollBar(), &QScrollBar::valueChanged, mHeader->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(mMoDrivers->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFmNote::showHeaderWhenScrolled);
    // Moving the cursor scrolls the text without a word from the scroll bar, only a repaint.
    connect(mMoDrivers, &QPlainTextEdit::updateRequest, this, &TFmNote::showHeaderWhenScrolled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(0);
    layout->addWidget(mHeader);
    layout->addWidget(mMoDrivers, 1);
    layout->addLayout(bottom);
    bottom->setContentsMargins(6, 0, 6, 0);
    // Five columns of 26 characters and about thirty lines in sight.
    const QFontMetrics metrics(mMoDrivers->font());
    resize(metrics.horizontalAdvance(QString(5 * DriverTextFieldWidth + 2, '0')), metrics.lineSpacing() * 30);
}

int TFmNote::showEditor()
{
    FillView();
    return exec();
}

void TFmNote::FillView()
{
    mMoDrivers->clear();
    setWindowTitle(QString::fromStdString("Driver Variables - "
                                          + (DriverFileName.empty() ? "No driver file selected" : DriverFileName)));
    std::string text = driverTextHeader(ModelDef.numdrive, DriverArray);
    std::string failure;
    if (!DriverFileName.empty()) {
        try {
            appendDriverTextRecords(text, DriverFileName, ModelDef.numdrive, DriverArray);
        } catch (const std::exception& error) {
            failure = error.what(); // the records read before it are shown
        }
    }
    // One call for the whole text: a century of daily records is laid out lazily as it scrolls.
    mMoDrivers->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    mMoDrivers->document()->setModified(false);
    if (!failure.empty())
        messageService().showMessage(MessageKind::Error, failure, MessageButtons::Ok);
}

void TFmNote::showHeaderWhenScrolled()
{
    // The first visible line is the scroll bar's value; past the second, the header is out of sight.
    const bool scrolled = mMoDrivers->verticalScrollBar()->value() >= 2;
    if (scrolled) {
        const QTextDocument& document = *mMoDrivers->document();
        const QString header = document.findBlockByNumber(0).text() + "\n" + document.findBlockByNumber(1).text();
        if (mHeader->toPlainText() != header)
            mHeader->setPlainText(header);
        mHeader->horizontalScrollBar()->setValue(mMoDrivers->horizontalScrollBar()->value());
    }
    if (mHeader->isVisibleTo(this) == scrolled)
        return;
    // Shown, the header takes two lines from the text: a cursor in sight (Ctrl+End's last line)
    // stays in sight.
    const bool cursorInSight = mMoDrivers->viewport()->rect().contains(mMoDrivers->cursorRect());
    mHeader->setVisible(scrolled);
    // Once the layout has given the header its room.
    if (scrolled && cursorInSight)
        QTimer::singleShot(0, mMoDrivers, [this] { mMoDrivers->ensureCursorVisible(); });
}

bool TFmNote::goToTime(const QString& text)
{
    double wanted = 0;
    try {
        wanted = numberFromText(text);
    } catch (const std::exception&) {
        messageService().showMessage(MessageKind::Warning, "Please type a time to go to.", MessageButtons::Ok);
        return false;
    }
    // Records start at the third line; a record's first number is its time, signed for interpolation.
    const QTextDocument& document = *mMoDrivers->document();
    for (QTextBlock block = document.findBlockByNumber(2); block.isValid(); block = block.next()) {
        const QString first = block.text().section(' ', 0, 0, QString::SectionSkipEmpty);
        double time = 0;
        try {
            time = std::fabs(numberFromText(first));
        } catch (const std::exception&) {
            continue;
        }
        if (time >= wanted) {
            QTextCursor cursor(block);
            mMoDrivers->setTextCursor(cursor);
            mMoDrivers->centerCursor();
            mMoDrivers->setFocus();
            return true;
        }
    }
    messageService().showMessage(MessageKind::Information,
                                 "No record is at or after time " + text.toStdString() + ".", MessageButtons::Ok);
    return false;
}

void TFmNote::BtnChooseFileClick()
{
    mChooseDriver();
    FillView();
}

TFmNote::SaveResult TFmNote::saveDriverFile()
{
    const auto chosen = mDialogs.chooseFile(kSaveDriverFile, QString::fromStdString(DriverFileName));
    if (!chosen)
        return SaveResult::Cancelled;
    const std::string fileName = chosen->toStdString();
    const QByteArray text = mMoDrivers->toPlainText().toUtf8();
    // The name changes only once the file is written whole; a failed write keeps the old name
    // and the old file.
    if (!runReportingErrors([&] {
            writeFileAtomically(fileName, driverFileContents(std::string_view(text.constData(), text.size())));
        }))
        return SaveResult::Failed;
    DriverFileName = fileName;
    NewDriverFile = false;
    mMoDrivers->document()->setModified(false);
    return SaveResult::Saved;
}

void TFmNote::BtnSaveFileClick()
{
    // The editor stays open unless the file was written, so neither a cancelled dialog nor a
    // failed write loses the edits.
    if (saveDriverFile() == SaveResult::Saved)
        accept();
}

void TFmNote::BtnCloseClick()
{
    if (mMoDrivers->document()->isModified()) {
        // Yes saves, No discards, Cancel goes back to the text.
        const MessageAnswer answer = messageService().showMessage(
            MessageKind::Warning,
            "The changes you made to the drivers are about to be lost. Do you want to save the driver file before "
            "proceeding?",
            MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel)
            return;
        if (answer == MessageAnswer::Yes && saveDriverFile() != SaveResult::Saved)
            return;
    }
    QDialog::reject();
}

void TFmNote::reject()
{
    BtnCloseClick();
}

} // namespace kestrin
