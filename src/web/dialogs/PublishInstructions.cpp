// The publish dialog's instruction tabs for a project (materials, steps, the
// final section, appendixes) and the project parts of its upload.
#include "web/dialogs/InstrSection.h"
#include "web/dialogs/PublishPatternDialog.h"
#include "web/dialogs/PublishReplies.h"

#include "core/dialogs/Prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds one of the Materials tab's text boxes. The given lines are joined with newlines, so each
// starts on a line of its own and instrLinesOf() can split them again; an empty list leaves the
// field blank with its placeholder showing.
QPlainTextEdit* instrLinesField(QWidget* parent, const char* name, const QString& placeholder, const QStringList& lines)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMaximumHeight(80);
    field->setPlaceholderText(placeholder);
    field->setPlainText(lines.join(QLatin1Char('\n')));
    return field;
}

// Cuts the field's text at newlines, trims each piece and drops those with nothing left. "A", a
// blank line and "  B " give ["A","B"]; a blank field gives an empty array, not one holding an
// empty string.
QJsonArray instrLinesOf(const QPlainTextEdit* field)
{
    QJsonArray out;
    for (const QString& line : field->toPlainText().split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

QLabel* instrNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Called by build() for a project only, once the Listing tab is in place. The fields it makes do
// not exist for the other kinds, which is why setBusy() tests them for null; appendProjectParts()
// reads them back at upload.
void PublishPatternDialog::buildInstructions(QTabWidget* tabs)
{
    // Materials.
    auto* materials = new QWidget(tabs);
    auto* form = new QFormLayout(materials);
    auto* filesCell = new QVBoxLayout;
    m_files = new QListWidget(materials);
    m_files->setObjectName(QStringLiteral("PublishFiles"));
    m_files->setMaximumHeight(90);
    // Row 0 stands for the project itself, whose content comes from m_bytes and not from disk, so
    // the row carries no path. Removal and the upload loop both count on it staying first.
    auto* projectRow = new QListWidgetItem(m_projectFileName, m_files);
    projectRow->setFlags(Qt::ItemIsEnabled);
    filesCell->addWidget(m_files);
    auto* fileButtons = new QHBoxLayout;
    auto* addFile = new QPushButton(tr("Add File..."), materials);
    addFile->setToolTip(tr("Include more files in the download -- an STL, a DXF, a pattern."));
    auto* removeFile = new QPushButton(tr("Remove"), materials);
    removeFile->setObjectName(QStringLiteral("PublishRemoveFile"));
    connect(addFile, &QPushButton::clicked, this, [this] {
        const QStringList files = Prompts::instance().openFileNames(
            this, tr("Add Files"), QString(), tr("Project files (*.tvn *.mpc *.ptn *.ptr *.stl *.dxf *.svg)"));
        // The row shows the bare file name; the upload takes the full path from UserRole. An empty
        // selection adds nothing, and a file picked twice gets two rows and is sent twice.
        for (const QString& file : files) {
            auto* row = new QListWidgetItem(QFileInfo(file).fileName(), m_files);
            row->setData(Qt::UserRole, file);
            row->setToolTip(file);
        }
    });
    connect(removeFile, &QPushButton::clicked, this, [this] {
        // Keeps the project's row, and does nothing at -1, when no row is current. Deleting the
        // item also takes it out of the list.
        if (m_files->currentRow() > 0)
            delete m_files->currentItem();
    });
    fileButtons->addWidget(addFile);
    fileButtons->addStretch(1);
    fileButtons->addWidget(removeFile);
    filesCell->addLayout(fileButtons);
    form->addRow(tr("Project Files (Included):"), filesCell);
    m_bits = instrLinesField(materials, "PublishBits", tr("One per line, e.g. 1/8\" Cutting Bit (Endmill)"), m_bitLines);
    m_boards =
        instrLinesField(materials, "PublishBoards", tr("One per line, e.g. Two 12\"x12\"x3/4\" boards"), m_boardLines);
    m_other = instrLinesField(materials, "PublishOther", tr("One per line, e.g. Sandpaper, paint, stain"), {});
    form->addRow(tr("Bits:"), m_bits);
    form->addRow(tr("Boards Needed:"), m_boards);
    form->addRow(tr("Other Needed Items:"), m_other);
    tabs->addTab(materials, tr("Materials"));

    // Steps.
    auto* steps = new QWidget(tabs);
    auto* stepsLayout = new QVBoxLayout(steps);
    stepsLayout->addWidget(instrNote(tr("Each step is a section of the instructions. Keep, rename or remove the suggested "
                                   "ones; a step left empty is left out."),
                                steps));
    // Sets only title and hint, so a suggestion brings no instruction text of its own.
    const auto suggested = [](const QString& title, const QString& hint) {
        InstrSection s;
        s.title = title;
        s.hint = hint;
        return s;
    };
    m_steps = new InstrSectionList(
        this, tr("Step"), tr("Step title, e.g. Carve The Project"), QStringLiteral("wizard_step"),
        {suggested(tr("Carve The Project"), tr("Describe the process of carving the project. Does it require a jig or "
                                               "any special board prep or setup?")),
         suggested(tr("Prepare Pieces"), tr("Describe the steps you take after the pieces are carved. Are there tabs "
                                            "to remove? What kind of sanding and prep is needed?")),
         suggested(tr("Assemble (optional, if there is an assembly)"), tr("How is the project assembled?")),
         suggested(tr("Finish"), tr("How is the project finished? Paint or stained, or is it up to the carver to "
                                    "choose?"))},
        steps);
    m_steps->setObjectName(QStringLiteral("PublishSteps"));
    stepsLayout->addWidget(m_steps, 1);
    tabs->addTab(steps, tr("Steps"));

    // Final.
    m_final = new InstrSectionEditor(this, false, QString(), QStringLiteral("wizard_description"), tabs);
    m_final->setObjectName(QStringLiteral("PublishFinal"));
    InstrSection final;
    final.hint = tr("Any last steps, tips or just a thank you. Add any final images of the completed project if you "
                    "wish.");
    m_final->setSection(final);
    tabs->addTab(m_final, tr("Final"));

    // Appendixes.
    auto* appendixes = new QWidget(tabs);
    auto* appendixLayout = new QVBoxLayout(appendixes);
    appendixLayout->addWidget(
        instrNote(tr("Optional extra pages at the end of the PDF - each one gets its own full page, useful for a full-size "
                "template, a reference diagram, or anything that deserves more room than a column allows."),
             appendixes));
    m_appendixes = new InstrSectionList(this, tr("Appendix"), tr("Appendix title (optional), e.g. Full-Size Template"),
                                        QString(), {}, appendixes);
    m_appendixes->setObjectName(QStringLiteral("PublishAppendixes"));
    appendixLayout->addWidget(m_appendixes, 1);
    tabs->addTab(appendixes, tr("Appendixes"));
}

// Adds the instructions record, the project file and the added files to body. On false the user
// has already been told why, and body may hold some of the parts; it still belongs to the caller,
// and doPublish() deletes it whole.
bool PublishPatternDialog::appendProjectParts(QHttpMultiPart* body)
{
    Prompts& prompts = Prompts::instance();
    // The same counter is handed to every section() call below: steps first, then appendixes, then
    // the final section.
    int counter = 0;
    // Has to come before sections() is read, so that the step still open in the editor is
    // committed to the list.
    m_steps->commitCurrent();
    QJsonArray steps;
    for (const InstrSection& step : m_steps->sections())
        if (step.hasContent())
            steps.append(InstrRecord::section(step, body, counter));
    // Of four suggested steps with one filled in, one is left and the upload goes on; with none
    // filled in it stops here, before any added file is read.
    if (steps.isEmpty()) {
        prompts.box(Prompts::Kind::Warning, this, tr("Instructions needed"),
                    tr("Write at least one step on the Steps tab. Buyers get these as the project's instructions."),
                    {tr("OK")});
        return false;
    }
    m_appendixes->commitCurrent();
    QJsonArray appendixes;
    // A title alone is enough to keep an appendix, while a step is judged by hasContent() alone.
    for (const InstrSection& page : m_appendixes->sections())
        if (!page.title.isEmpty() || page.hasContent())
            appendixes.append(InstrRecord::section(page, body, counter));
    const QJsonObject materials{{QStringLiteral("bits"), instrLinesOf(m_bits)},
                                {QStringLiteral("boards"), instrLinesOf(m_boards)},
                                {QStringLiteral("other"), instrLinesOf(m_other)}};
    // Taken without a test for content, so the record holds all four keys every time.
    const QJsonObject final = InstrRecord::section(m_final->section(QString()), body, counter);
    const QJsonObject record{{QStringLiteral("materials"), materials},
                             {QStringLiteral("steps"), steps},
                             {QStringLiteral("final"), final},
                             {QStringLiteral("appendixes"), appendixes}};
    body->append(PublishReplies::textPart(QStringLiteral("instructions"),
                                          QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))));
    body->append(
        PublishReplies::filePart(QStringLiteral("project_0"), m_projectFileName, "application/octet-stream", m_bytes));
    // Starts after the project's row, so that part numbers equal row numbers: two added files
    // become project_1 and project_2. Removing a row closes the gap, so the numbers stay
    // consecutive.
    for (int row = 1; row < m_files->count(); ++row) {
        const QString path = m_files->item(row)->data(Qt::UserRole).toString();
        QFile file(path);
        // Added files are opened only now, so one moved or deleted since it was picked shows up
        // here. A single unreadable file stops the upload, rather than leaving buyers with an
        // incomplete project.
        if (!file.open(QIODevice::ReadOnly)) {
            prompts.box(Prompts::Kind::Warning, this, tr("Missing file"), tr("Could not read %1.").arg(path),
                        {tr("OK")});
            return false;
        }
        body->append(PublishReplies::filePart(QStringLiteral("project_%1").arg(row), QFileInfo(path).fileName(),
                                              "application/octet-stream", file.readAll()));
    }
    return true;
}
