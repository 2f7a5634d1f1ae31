// For navstamp's tests: one page stamped as a plain run of its own would stamp it, its
// problems counted nowhere but on the console.
#pragma once

#include <string>

#include "Context.h"
#include "NavTable.h"
#include "Problems.h"
#include "StampRun.h"
#include "TocReader.h"

inline bool StampPageAlone(const tContext& ctx, const std::string& helpDir, const std::string& href,
                           const TopicLink& next, const TopicLink& prev, const tNavText& texts) {
  tProblems problems(ctx);
  tStampRun run(ctx, helpDir, {}, problems);
  return run.StampPage(href, next, prev, texts) != tStampOutcome::Skipped;
}
