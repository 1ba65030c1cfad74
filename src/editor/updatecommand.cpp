/*
 * Runs both commands along the same path: a second library is filled in a local object, compared
 * with flib, and the differences are wrapped in a TUpdateReview for the dialog. update() turns the
 * ticks left in that review into edits, while compare() ignores the dialog's answer.
 */
#include "editor/updatecommand.h"

#include "editor/timportcommand.h"
#include "oidlibrary/libraryload.h"
#include "oidlibrary/toidfile.h"

namespace oidwright {

// The library, the import UI and the dialog are held by reference and must outlive the command.
TUpdateCommand::TUpdateCommand(const TOidFile &lib, TImportUi &ui, TReviewDialog &review, QString programfolder)
    : flib(lib), fui(ui), freview(review), fprogramfolder(std::move(programfolder))
{
}

std::optional<tupdateedits> TUpdateCommand::update(const QStringList &files)
{
    TOidFile fresh;
    TImportCommand import(fresh, fui, fprogramfolder);
    const TImportResult result = import.run(files);
    // A run stopped part way has not read every module: what it lacks would
    // look retired.
    if (result == TImportResult::aborted || result == TImportResult::refused)
        return std::nullopt;
    TUpdateReview review(planupdate(flib, fresh));
    if (review.itemcount() == 0) {
        fui.showmessage(QString::fromLatin1(uptodatenotice));
        return std::nullopt;
    }
    if (!freview.showreview(review, QString::fromLatin1(updatereviewtitle)))
        return std::nullopt;
    return review.edits(flib);
}

bool TUpdateCommand::compare(const QString &file)
{
    TOidFile other;
    if (const std::optional<tlibraryfault> f = loadlibraryfile(other, file)) {
        const QString failure =
            f->malformed ? QStringLiteral("line %1: %2").arg(f->line).arg(f->description) : f->description;
        fui.showmessage(file + QStringLiteral(": ") + failure);
        return false;
    }
    // The review is shown even without differences; its summary then says so.
    TUpdateReview review(difflibraries(flib, other));
    freview.showreview(review, QString::fromLatin1(comparereviewtitle));
    return true;
}

} // namespace oidwright
