/*
 * Holds the button texts of eight languages in one constant table, which is searched by code or
 * handed out whole.
 */
#include "Languages.h"

#include <iterator>

namespace {

// Tried in this order.
const tLanguage kLanguages[] = {
    {"ENU", u"Next Topic", u"Previous Topic"},
    {"FRA", u"Rubrique suivante", u"Rubrique pr\u00e9c\u00e9dente"},
    {"ITA", u"Argomento successivo", u"Argomento precedente"},
    {"DEU", u"N\u00e4chstes Thema", u"Vorheriges Thema"},
    {"ESN", u"Tema siguiente", u"Tema anterior"},
    {"KOR", u"\ub2e4\uc74c \ud56d\ubaa9", u"\uc774\uc804 \ud56d\ubaa9"},
    {"JPN", u"\u6b21\u306e\u30c8\u30d4\u30c3\u30af", u"\u524d\u306e\u30c8\u30d4\u30c3\u30af"},
    {"PTB", u"Pr\u00f3ximo t\u00f3pico", u"T\u00f3pico anterior"},
};

}  // namespace

const tLanguage* FindLanguage(std::string_view code) {
  for (const tLanguage& row : kLanguages) {
    if (row.Code == code) return &row;
  }
  return nullptr;
}

// NavTable.cpp numbers its language bits by position in this table: bit 0 is ENU, bit 1 is FRA.
std::span<const tLanguage> AllLanguages() {
  return kLanguages;
}
