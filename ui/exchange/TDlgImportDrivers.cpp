// SPDX-License-Identifier: GPL-3.0-or-later
// The Import Drivers dialog.
#include "ui/exchange/TDlgImportDrivers.h"

#include "exchange/DriverRecords.h"
#include "exchange/ModelCalendar.h"
#include "files/FileText.h"
#include "ui/exchange/DriverColumnModel.h"
#include "ui/shared/DialogService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace kestrin {

namespace {

// Turns a climate source into a driver file through one form. A source picked, typed or re-read
// after a format change goes through setSource, which detects its format and fills the column
// table. Check and Save both go through convert, which has request gather the fields, runs the
// import and puts the report or the error in the summary box. Save goes on only with a writable
// result and a chosen target. Field and import errors travel as exceptions and end as text in that
// box, so the dialog stays open for another try.
const FileDialogSetup kOpenSource{FileDialogSetup::Mode::Open,
                                  "Climate Source",
                                  {},
                                  {"Climate Tables (*.csv *.txt)", "NetCDF Files (*.nc *.nc4)", "All Files (*)"}};
const FileDialogSetup kSaveDrivers{FileDialogSetup::Mode::Save, "Save Driver File", "drr",
                                   {"Driver Files (*.drr)", "All Files (*)"}};

// Auto has no caption and gives an empty string, since it stands for a choice still to be made and
// not for a kind of file.
QString formatCaption(SourceFormat format)
{
    switch (format) {
    case SourceFormat::Daymet: return "Daymet single-pixel table";
    case SourceFormat::Fluxnet: return "FLUXNET table";
    case SourceFormat::Netcdf: return "CF-NetCDF meteorology";
    case SourceFormat::Csv: return "a table: name the driver columns below";
    case SourceFormat::Auto: break;
    }
    return {};
}

std::optional<double> numberIn(const std::string& text)
{
    // The number must fill the whole text: from_chars skips no leading space, takes no plus sign
    // and ignores the locale, so "0.4" passes while "0.4x" and "0,4" give nothing. It does read
    // "inf" and "nan", hence the isfinite test.
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// The column model is made before buildControls runs, because the table view is given it there; as
// a child of the dialog it is deleted with it.
TDlgImportDrivers::TDlgImportDrivers(DialogService& dialogs, QWidget* parent)
    : QDialog(parent), mDialogs(dialogs), mColumns(new DriverColumnModel(this))
{
    setObjectName("DlgImportDrivers");
    setWindowTitle("Import Drivers");
    buildControls();
}

void TDlgImportDrivers::buildControls()
{
    // The controls are created without a parent; the dialog takes them over through the layout set
    // on it here.
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    auto* sourceRow = new QHBoxLayout;
    mSource = new QLineEdit;
    mSource->setObjectName("EdSource");
    auto* browse = new QPushButton("&Browse...");
    browse->setObjectName("BtnBrowse");
    sourceRow->addWidget(mSource, 1);
    sourceRow->addWidget(browse);
    // This row's field is a layout, for which addRow makes no buddy, so the label is built by hand
    // to let Alt+S reach the edit box. The rows further down that pass a widget get theirs from
    // addRow.
    auto* sourceLabel = new QLabel("&Source:");
    sourceLabel->setBuddy(mSource);
    form->addRow(sourceLabel, sourceRow);
    connect(browse, &QPushButton::clicked, this, &TDlgImportDrivers::BtnBrowseClick);
    // editingFinished also comes when the box merely loses the focus. The modified flag is set by
    // typing and cleared by setSource, so a source is not read again when nothing was typed.
    connect(mSource, &QLineEdit::editingFinished, this, [this] {
        if (mSource->isModified())
            setSource(mSource->text());
    });

    mFormat = new QComboBox;
    mFormat->setObjectName("CbFormat");
    // Auto comes first and is therefore the initial choice. The item texts are parsed back with
    // parseSourceFormat in setSource and request, so they must stay names it knows.
    for (const SourceFormat f :
         {SourceFormat::Auto, SourceFormat::Csv, SourceFormat::Daymet, SourceFormat::Fluxnet, SourceFormat::Netcdf})
        mFormat->addItem(QString::fromUtf8(sourceFormatName(f).data(), static_cast<int>(sourceFormatName(f).size())));
    mDetected = new QLabel;
    mDetected->setObjectName("LbDetected");
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(mFormat);
    formatRow->addWidget(mDetected, 1);
    // Connected after the items are added, since adding the first one already changes the current
    // index. A new choice reads the source again and refills the column table; with no source
    // named there is nothing to do.
    connect(mFormat, &QComboBox::currentIndexChanged, this, [this] {
        if (!mSource->text().trimmed().isEmpty())
            setSource(mSource->text().trimmed());
    });
    auto* formatLabel = new QLabel("&Format:");
    formatLabel->setBuddy(mFormat);
    form->addRow(formatLabel, formatRow);

    mColumnTable = new QTableView;
    mColumnTable->setObjectName("TvColumns");
    mColumnTable->setModel(mColumns);
    mColumnTable->horizontalHeader()->setStretchLastSection(true);
    mColumnTable->horizontalHeader()->setSectionResizeMode(DriverColumnModel::DriverColumn, QHeaderView::ResizeToContents);
    mColumnTable->setColumnWidth(DriverColumnModel::SourceColumn, 160);
    mColumnTable->verticalHeader()->hide();
    mColumnTable->setMinimumHeight(200);
    form->addRow("&Columns:", mColumnTable);

    mLeap = new QComboBox;
    mLeap->setObjectName("CbLeap");
    // The second argument is the key that request hands to parseLeapPolicy; the caption can be
    // reworded freely, the key cannot.
    mLeap->addItem("Drop February 29", "drop-feb29");
    mLeap->addItem("Drop December 31 (as Daymet)", "drop-dec31");
    form->addRow("&Leap days:", mLeap);
    mFill = new QSpinBox;
    mFill->setObjectName("SeFill");
    mFill->setRange(0, 365);
    mFill->setValue(3);
    mFill->setSuffix(" days");
    form->addRow("Fill gaps &up to:", mFill);
    mFrom = new QLineEdit;
    mFrom->setObjectName("EdFrom");
    mFrom->setPlaceholderText("the source's first day (YYYY-MM-DD or YYYY)");
    form->addRow("Day 1 &from:", mFrom);
    mTo = new QLineEdit;
    mTo->setObjectName("EdTo");
    mTo->setPlaceholderText("the source's last day");
    form->addRow("&To:", mTo);
    mCo2 = new QLineEdit;
    mCo2->setObjectName("EdCo2");
    mCo2->setPlaceholderText("the source's, or ppm, or a file of yearly values");
    form->addRow("C&O2:", mCo2);
    mNdep = new QLineEdit;
    mNdep->setObjectName("EdNdep");
    mNdep->setPlaceholderText("NH4,NO3 in g N m-2 yr-1, such as 0.4,0.4");
    form->addRow("&N deposition:", mNdep);

    mSummary = new QPlainTextEdit;
    mSummary->setObjectName("MmSummary");
    mSummary->setReadOnly(true);
    mSummary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mSummary->setMinimumSize(720, 220);
    layout->addWidget(mSummary, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* check = buttons->addButton("C&heck", QDialogButtonBox::ActionRole);
    check->setObjectName("BtnCheck");
    // Nothing listens to the box's accepted signal, so pressing Save does not close the dialog by
    // itself; it closes when BtnSaveClick calls accept after a successful write. Close arrives
    // through rejected.
    QPushButton* save = buttons->addButton("&Save...", QDialogButtonBox::AcceptRole);
    save->setObjectName("BtnSave");
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(check, &QPushButton::clicked, this, &TDlgImportDrivers::BtnCheckClick);
    connect(save, &QPushButton::clicked, this, &TDlgImportDrivers::BtnSaveClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TDlgImportDrivers::BtnBrowseClick()
{
    if (const auto chosen = mDialogs.chooseFile(kOpenSource, mSource->text()))
        setSource(*chosen);
}

void TDlgImportDrivers::setSource(const QString& fileName)
{
    mSource->setText(fileName);
    mSource->setModified(false);
    // A failure to detect the format or read the column names ends in the catch below, which drops
    // the format label and shows the reason; the source's name stays in its box.
    try {
        const SourceFormat found = detectFileFormat(fileName.toStdString());
        const SourceFormat chosen = *parseSourceFormat(mFormat->currentText().toStdString());
        // A format picked by the user wins over the one found. With Auto and a Daymet file the
        // label says only what was found; with another format picked it adds "read as" and that
        // name.
        const SourceFormat format = chosen == SourceFormat::Auto ? found : chosen;
        mDetected->setText("Found: " + formatCaption(found)
                           + (format == found ? QString() : ", read as " + mFormat->currentText()));
        // Cleared before the columns are read, because showReaderColumns writes its notes or its
        // error into the same box.
        mSummary->setPlainText({});
        if (format == SourceFormat::Csv) {
            mColumns->guessFrom(tableColumns(fileName.toStdString()));
        } else {
            showReaderColumns(fileName, format);
        }
    } catch (const std::exception& error) {
        mDetected->setText({});
        mSummary->setPlainText(QString::fromStdString(error.what()));
    }
}

void TDlgImportDrivers::showReaderColumns(const QString& fileName, SourceFormat format)
{
    // Reads the source with default options just to learn its columns and notes; the series itself
    // is dropped, and convert reads again with the user's options.
    try {
        const MetSeries series = readMetSource(fileName.toStdString(), format, {});
        mColumns->showReaderColumns(series.columns);
        std::string notes;
        for (const std::string& note : series.notes)
            notes += note + '\n';
        mSummary->setPlainText(QString::fromStdString(notes));
    } catch (const std::exception& error) {
        // A daily FLUXNET file, for one, needs columns named: the table is the user's then.
        if (format == SourceFormat::Netcdf)
            mColumns->clear();
        else
            mColumns->guessFrom(tableColumns(fileName.toStdString()));
        mSummary->setPlainText(QString::fromStdString(error.what()));
    }
}

DriverImportRequest TDlgImportDrivers::request() const
{
    // A blank optional field leaves its option at the default of DriverImportRequest. The first
    // bad field throws, so one error is reported at a time.
    DriverImportRequest request;
    if (mSource->text().trimmed().isEmpty())
        throw std::runtime_error("Choose a climate source first.");
    request.sources = {mSource->text().trimmed().toStdString()};
    request.format = *parseSourceFormat(mFormat->currentText().toStdString());
    request.columns = mColumns->mappings();
    request.options.leap = *parseLeapPolicy(mLeap->currentData().toString().toStdString());
    request.options.maxFillDays = mFill->value();
    const std::string from = mFrom->text().trimmed().toStdString();
    // The assignment inside the condition stores the parsed date and tests it at once: an empty
    // result throws, a blank box never gets that far.
    if (!from.empty() && !(request.options.from = parseStartDate(from)))
        throw std::runtime_error("Day 1: \"" + from + "\" is no date YYYY-MM-DD or year YYYY.");
    const std::string to = mTo->text().trimmed().toStdString();
    if (!to.empty() && !(request.options.to = parseEndDate(to)))
        throw std::runtime_error("To: \"" + to + "\" is no date YYYY-MM-DD or year YYYY.");
    const std::string co2 = mCo2->text().trimmed().toStdString();
    // The text is tried as a number first: "410" becomes a constant 410 ppm, "-5" is refused, and
    // anything else not blank is taken as the name of a file of yearly values. A file whose name
    // is a plain number is thus read as ppm.
    if (const auto ppm = numberIn(co2)) {
        if (*ppm <= 0)
            throw std::runtime_error("CO2: \"" + co2 + "\" is no CO2 in ppm.");
        request.options.co2.constantPpm = *ppm;
    } else if (!co2.empty()) {
        request.options.co2 = parseCo2Years(readFileText(co2), co2);
    }
    const std::string ndep = mNdep->text().trimmed().toStdString();
    if (!ndep.empty()) {
        // "0.4,0.5" splits at position 3 into NH4 0.4 and NO3 0.5. Without a comma both parts are
        // empty and the entry is refused; so is "1,2,3", whose second part "2,3" is no single
        // number.
        const std::size_t comma = ndep.find(',');
        const auto nh4 = comma == std::string::npos ? std::nullopt : numberIn(ndep.substr(0, comma));
        const auto no3 = comma == std::string::npos ? std::nullopt : numberIn(ndep.substr(comma + 1));
        if (!nh4 || !no3)
            throw std::runtime_error("N deposition: give NH4,NO3 in g N m-2 yr-1, such as 0.4,0.4.");
        request.options.ndepPerYear = {{*nh4, *no3}};
    }
    return request;
}

std::optional<DriverImport> TDlgImportDrivers::convert()
{
    // request is called inside the try, so a bad field and a refused import are shown in the same
    // way.
    try {
        DriverImport import = importDrivers(request());
        mSummary->setPlainText(QString::fromStdString(import.report()));
        return import;
    } catch (const std::exception& error) {
        mSummary->setPlainText(QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

bool TDlgImportDrivers::BtnCheckClick()
{
    return convert().has_value();
}

bool TDlgImportDrivers::BtnSaveClick()
{
    // Converts afresh instead of keeping the result of an earlier check, so that what is saved
    // matches the fields as they are now.
    const auto import = convert();
    if (!import)
        return false;
    // A conversion can succeed and still give drivers the model cannot run on. The report is
    // already in the summary box, which is the check the message points to.
    if (!import->writable()) {
        mDialogs.showMessage(MessageKind::Error,
                             "The model cannot run on these drivers: the check below says where. Nothing is saved.",
                             MessageButtons::Ok);
        return false;
    }
    const auto target = mDialogs.chooseFile(kSaveDrivers, {});
    if (!target)
        return false;
    // A failed write leaves the dialog open with its fields, and no driverFileSaved is sent.
    try {
        writeDriverRecords(import->conversion.records, target->toStdString());
    } catch (const std::exception& error) {
        mDialogs.showMessage(MessageKind::Error, error.what(), MessageButtons::Ok);
        return false;
    }
    mSummary->appendPlainText(QString::number(import->conversion.records.size()) + " days written to " + *target);
    // Sent only after the file is written, and before accept closes the dialog.
    emit driverFileSaved(*target);
    accept();
    return true;
}

QString TDlgImportDrivers::summaryText() const
{
    return mSummary->toPlainText();
}

} // namespace kestrin
