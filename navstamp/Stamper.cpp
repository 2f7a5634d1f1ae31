// One opened page stamped: earlier tables out on a restamp, the new table placed by the
// page's rules, and the page written as one block through its spot, unless unchanged.
#include "Stamper.h"

#include <memory>
#include <string>

#include "OutputFile.h"
#include "Page.h"

tStampOutcome StampOpenedPage(const tOpenedPage& opened, std::string_view table,
                              const tStampMode& mode, tProblems& problems) {
  tPage page(opened.Text);
  if (mode.RemoveTables) page.RemoveTables();
  const tPlacement placement = page.InsertTable(opened.Anchor, table);
  if (mode.ReportPlacement) {
    const std::string problem = PlacementProblem(placement, opened.Path, opened.Anchor);
    if (!problem.empty()) problems.Report(problem);
  }
  // A page that comes out byte for byte as it is keeps its file, and so its time.
  if (mode.KeepCurrent && opened.AsSaved && page.IsUnchanged()) return tStampOutcome::Current;
  auto out = std::make_unique<tOutputFile_File>(opened.Spot);
  if (IsUtf16(opened.Form)) {
    std::string text;
    for (const std::string_view piece : page.Pieces()) text.append(piece);
    const std::string bytes = EncodeUtf16(text, opened.Form);
    out->WriteBlock(bytes.data(), bytes.size());
  } else {
    page.Write(*out, opened.Room);
  }
  out->Commit();
  return tStampOutcome::Stamped;
}
