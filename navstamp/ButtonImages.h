// The two button images of the navigation table: the file each is written to beside the
// pages, the program's embedded copy it comes from, and the neighbour its button links to.
#pragma once

struct tButtonImage {
  const char* FileName;      // in the help directory, and in the table's image sources
  const char* ResourceName;  // the embedded copy, of resource type "EXEFILE"
  const char* Role;
};

inline constexpr tButtonImage kNextButton{"573.png", "BROWSENEXT", "next topic"};
inline constexpr tButtonImage kPrevButton{"574.png", "BROWSEPREV", "previous topic"};
inline constexpr tButtonImage kButtonImages[] = {kNextButton, kPrevButton};
