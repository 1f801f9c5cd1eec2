/*
 * Draws, redraws and wipes one status line, working from the state in the caller's Progress.
 * startProgress resets that state and decides once whether the line may show, and progressPhase
 * sets the label, the total and the time rates are measured from. reportProgress holds back calls
 * that come too soon and passes the others to show, which formats and pads the line. endProgress
 * blanks as many columns as shownLength says, so that field must match what show last wrote.
 */
#include "program/progress.h"

#include <cstdio>
#include <cstring>

#include "io/channels.h"
#include "platform/platform.h"

namespace tavlorn {

namespace {

constexpr std::uint64_t firstAfter = 500;  // milliseconds
constexpr std::uint64_t shownEvery = 100;

double secondsBetween(std::uint64_t from, std::uint64_t to) {
  return static_cast<double>(to - from) / 1000;
}

// "512 B", "1.2 GiB": a size for a person, to a tenth.
void sizeText(char* text, std::size_t room, double bytes) {
  static const char* const units[] = {"B",   "KiB", "MiB", "GiB",
                                      "TiB", "PiB", "EiB"};
  std::size_t unit = 0;
  // 1536 bytes are divided once and give 1.5 KiB. The bound on unit keeps the index inside the
  // table, so the largest sizes stay in EiB.
  while (bytes >= 1024 && unit + 1 < sizeof units / sizeof units[0]) {
    bytes /= 1024;
    ++unit;
  }
  if (unit == 0)
    std::snprintf(text, room, "%.0f B", bytes);
  else
    std::snprintf(text, room, "%.1f %s", bytes, units[unit]);
}

// "2 s", "3 min", "5 h": how long the rest takes at the rate so far.
void timeText(char* text, std::size_t room, double seconds) {
  // Each unit runs on past its first whole step: 90 seconds stay "90 s", while 120 become "2 min".
  if (seconds < 100)
    std::snprintf(text, room, "%.0f s", seconds);
  else if (seconds < 6000)
    std::snprintf(text, room, "%.0f min", seconds / 60);
  else
    std::snprintf(text, room, "%.0f h", seconds / 3600);
}

void show(Progress& p, std::uint64_t done, std::uint64_t now) {
  // The line starts with a carriage return, back to the start of the last.
  char line[160], doneText[24], totalText[24], rateText[24], leftText[24];
  double seconds = secondsBetween(p.phaseStarted, now);
  // No time may have passed since the phase began; a rate of 0 then avoids the division and, with
  // a known total, leaves out the rate and time left.
  double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  sizeText(doneText, sizeof doneText, static_cast<double>(done));
  sizeText(totalText, sizeof totalText, static_cast<double>(p.total));
  sizeText(rateText, sizeof rateText, rate);
  int n;
  if (p.total == 0) {
    // A size not known ahead: how far, and how fast.
    n = std::snprintf(line, sizeof line, "\r%s: %s %s, %s/s", p.program,
                      p.doing, doneText, rateText);
  } else if (rate > 0 && done <= p.total) {
    // The branch has made sure that done is at most total, so the unsigned difference cannot wrap,
    // and that rate is not 0.
    timeText(leftText, sizeof leftText,
             static_cast<double>(p.total - done) / rate);
    n = std::snprintf(line, sizeof line, "\r%s: %s %s of %s, %s/s, %s left",
                      p.program, p.doing, doneText, totalText, rateText,
                      leftText);
  } else {
    n = std::snprintf(line, sizeof line, "\r%s: %s %s of %s", p.program,
                      p.doing, doneText, totalText);
  }
  if (n < 0) return;
  // snprintf returns the length the whole text needed, so a cut line counts as the 159 characters
  // that fit.
  std::size_t length = static_cast<std::size_t>(n) < sizeof line
                           ? static_cast<std::size_t>(n)
                           : sizeof line - 1;
  // Blanks over what a longer line before left.
  while (length < p.shownLength + 1 && length + 1 < sizeof line)
    line[length++] = ' ';
  writeBytes(*p.to, line, length);
  // The carriage return takes no column. After 40 columns, a text of 35 is padded to 40, so the
  // count does not shrink between redraws.
  p.shownLength = length - 1;
  p.everShown = true;
  p.shownAt = now;
}

}  // namespace

void startProgress(Progress& progress, ProgressWhen when, const char* program,
                   Channel& to, const Channel& output) {
  progress = Progress{};
  progress.to = &to;
  progress.program = program;
  progress.started = progress.phaseStarted = platform::monotonicMilliseconds();
  progress.wanted =
      when == ProgressWhen::always ||
      (when == ProgressWhen::automatic && platform::isTerminal(to.handle) &&
       !platform::isTerminal(output.handle));
}

void progressPhase(Progress* progress, const char* doing, std::uint64_t total) {
  if (progress == nullptr || !progress->wanted) return;
  progress->doing = doing;
  progress->total = total;
  progress->phaseStarted = platform::monotonicMilliseconds();
}

void reportProgress(Progress* progress, std::uint64_t done) {
  if (progress == nullptr || !progress->wanted) return;
  std::uint64_t now = platform::monotonicMilliseconds();
  // Counted from the start of the run, not of the phase, so a new phase does not bring the first
  // wait back.
  if (now - progress->started < firstAfter) return;
  if (progress->everShown && now - progress->shownAt < shownEvery) return;
  show(*progress, done, now);
}

void endProgress(Progress* progress) {
  if (progress == nullptr || progress->shownLength == 0) return;
  char blank[162];
  // Two more than the columns, for a carriage return at each end: one to reach the line's start,
  // one to go back there after the blanks.
  std::size_t n = progress->shownLength + 2;
  if (n > sizeof blank) n = sizeof blank;
  std::memset(blank, ' ', n);
  blank[0] = blank[n - 1] = '\r';
  writeBytes(*progress->to, blank, n);
  progress->shownLength = 0;
}

}  // namespace tavlorn
