/*
 * Puts the button images that the program carries as resources into the help directory, or only
 * reports which are absent. Both routes ask ImageActionFor about each entry of kButtonImages, so a
 * report and a write judge the directory by one rule. A folder in an image's place ends the
 * writing route with a throw, while the reporting route notes it and goes on.
 */
#include "ButtonFiles.h"

#include <string>
#include <string_view>

#include "Errors.h"

tImageAction ImageActionFor(const plat::tDirectory& helpDir, const tButtonImage& image) {
  switch (plat::EntryKindIn(helpDir, image.FileName)) {
    case plat::tEntryKind::None:
      return tImageAction::Write;
    case plat::tEntryKind::Folder:
      return tImageAction::CannotReplace;
    // Whatever else holds the name counts as the image; its bytes are not compared.
    case plat::tEntryKind::Other:
      break;
  }
  return tImageAction::Leave;
}

void WriteButtonImages(const plat::tDirectory& helpDir) {
  for (const tButtonImage& image : kButtonImages) {
    switch (ImageActionFor(helpDir, image)) {
      case tImageAction::Leave:
        break;
      case tImageAction::CannotReplace:
        // Images written before this throw stay, and a later call leaves them as they are.
        throw tFatalError(plat::FolderInPlaceText(helpDir, image.FileName));
      case tImageAction::Write: {
        std::string_view bytes;
        // Looked up before anything is created, so an absent resource leaves no empty file behind.
        if (!plat::FindResource("EXEFILE", image.ResourceName, bytes)) {
          throw tFatalError("Cannot write file \"" + helpDir.Path() + image.FileName +
                            "\". The program lacks its image " + image.ResourceName + ".");
        }
        // Made through the help directory's handle, only where no entry of that name is,
        // never through a link: one that appears while the image is written is left alone.
        plat::CreateFileIfAbsent(helpDir, image.FileName, bytes);
        break;
      }
    }
  }
}

void ReportImagesToWrite(const plat::tDirectory& helpDir, tProblems& problems) {
  for (const tButtonImage& image : kButtonImages) {
    switch (ImageActionFor(helpDir, image)) {
      case tImageAction::Leave:
        break;
      case tImageAction::CannotReplace:
        problems.Report(plat::FolderInPlaceText(helpDir, image.FileName));
        break;
      case tImageAction::Write:
        problems.Report(helpDir.Path() + image.FileName + " does not exist.");
        break;
    }
  }
}
