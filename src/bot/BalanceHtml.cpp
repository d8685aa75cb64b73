/*
 * Draws a finished set of runs as an HTML page with inline SVG. `write` condenses the runs into
 * summaries, which feed the legend, the four curves and the table, then goes back to the raw runs
 * for the bars, matching them to a summary by level and fighter name. A fighter's place in the
 * list from `fightersOf` picks its colour, so legend and curves must share that list. Fighter
 * names and problem texts pass through `escape` on their way into the markup.
 */
#include "bot/BalanceHtml.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "bot/BalanceSummary.h"

namespace {
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
// Leaves a plot of 288 by 128 inside a curve's margins; `seedBars` reuses only the margin, as its
// left inset.
constexpr int kCurveW = 360, kCurveH = 200, kPad = 36;

// Wraps round after six entries, so a seventh fighter (index 6) is drawn in the first one's
// colour.
const char* colourOf(std::size_t i) { return kColours[i % (sizeof kColours / sizeof kColours[0])]; }

// Keeps the order of first appearance and drops repeats: a fighter has a summary for each level,
// but the legend wants one entry.
std::vector<std::string> fightersOf(const std::vector<BalanceSummary>& sums) {
  std::vector<std::string> f;
  for (const auto& s : sums)
    if (std::find(f.begin(), f.end(), s.fighter) == f.end()) f.push_back(s.fighter);
  return f;
}

// One line per fighter over the levels; `value` < 0 leaves a gap (no won run to time).
template <class Value>
void curve(std::ostream& out, const std::string& title, const std::vector<BalanceSummary>& sums,
           const std::vector<std::string>& fighters, double top, const char* unit, Value value) {
  // Reads the first summary unchecked, so `sums` must not be empty; `write` returns before the
  // curves when it is.
  int lo = sums.front().level, hi = sums.front().level;
  for (const auto& s : sums) lo = std::min(lo, s.level), hi = std::max(hi, s.level);
  // A series of zeros gives a top of 0, which `y` would divide by.
  if (top <= 0) top = 1;
  const double plotW = kCurveW - 2 * kPad, plotH = kCurveH - 2 * kPad;
  // A single level has no span to divide by and lands mid-plot, at 36 + 144 = 180.
  auto x = [&](int level) { return kPad + (hi == lo ? plotW / 2 : plotW * (level - lo) / (hi - lo)); };
  // SVG's y grows downwards, hence the 1 minus: with a top of 100, the value 50 sits at 36 + 128 *
  // 0.5 = 100. The clamp holds a value above `top` at the upper edge.
  auto y = [&](double v) { return kPad + plotH * (1 - std::clamp(v / top, 0.0, 1.0)); };
  out << fmt::format("<figure><svg width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\">\n", kCurveW,
                     kCurveH, kCurveW, kCurveH);
  out << fmt::format("<text x=\"{}\" y=\"16\" class=\"t\">{}</text>\n", kPad, BalanceHtml::escape(title));
  for (int k = 0; k <= 4; ++k) {
    const double v = top * k / 4;
    out << fmt::format(
        "<line x1=\"{}\" x2=\"{}\" y1=\"{:.1f}\" y2=\"{:.1f}\" class=\"g\"/>"
        "<text x=\"{}\" y=\"{:.1f}\" class=\"a\" text-anchor=\"end\">{:.0f}{}</text>\n",
        kPad, kCurveW - kPad, y(v), y(v), kPad - 4, y(v) + 4, v, unit);
  }
  for (int level = lo; level <= hi; ++level)
    out << fmt::format("<text x=\"{:.1f}\" y=\"{}\" class=\"a\" text-anchor=\"middle\">L{}</text>\n",
                       x(level), kCurveH - kPad + 16, level);
  for (std::size_t f = 0; f < fighters.size(); ++f) {
    std::string points;
    // Points are joined in the order of `sums`, so the line runs left to right only if the levels
    // come in rising order.
    for (const auto& s : sums) {
      if (s.fighter != fighters[f]) continue;
      const double v = value(s);
      if (v < 0) continue;
      points += fmt::format("{:.1f},{:.1f} ", x(s.level), y(v));
      out << fmt::format(
          "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"{}\"><title>{} L{}: {:.1f}{}</title>"
          "</circle>\n",
          x(s.level), y(v), colourOf(f), BalanceHtml::escape(s.fighter), s.level, v, unit);
    }
    if (!points.empty())
      out << fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\"/>\n", points,
                         colourOf(f));
  }
  out << "</svg></figure>\n";
}

// One bar per seed: height the time to the end, green won, red lost, grey otherwise; health left above.
void seedBars(std::ostream& out, const std::vector<const BalanceRun*>& runs) {
  // Starting at 1 keeps the division for the bar height defined when every run lasted 0 seconds.
  double top = 1;
  for (const BalanceRun* r : runs) top = std::max(top, r->seconds);
  const int barW = 18, gap = 6, h = 120;
  // Each run takes 24 units: five runs give 36 + 120 + 6 = 162.
  const int w = kPad + static_cast<int>(runs.size()) * (barW + gap) + gap;
  out << fmt::format("<svg width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\">\n", w, h + 40, w,
                     h + 40);
  out << fmt::format(
      "<text x=\"2\" y=\"{}\" class=\"a\">{:.0f} s</text><line x1=\"{}\" x2=\"{}\" y1=\"{}\" "
      "y2=\"{}\" class=\"g\"/>\n",
      24, top, kPad, w, 20, 20);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const BalanceRun& r = *runs[i];
    // With a top of 60 s, a 30 s run gets 100 * 30 / 60 = 50 and starts at y 70, while a 60 s run
    // reaches the guide line at y 20. The 20 units held back leave room for the health figure
    // above the tallest bar.
    const double bh = (h - 20) * r.seconds / top;
    const int bx = kPad + gap + static_cast<int>(i) * (barW + gap);
    const char* fill = r.outcome == BalanceRun::Outcome::Won    ? "#2ca02c"
                       : r.outcome == BalanceRun::Outcome::Lost ? "#d62728"
                                                                : "#999999";
    out << fmt::format(
        "<rect x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"{:.1f}\" fill=\"{}\"><title>seed {}: {} "
        "after {:.1f} s, {}/{} HP, {} taken, {} blocked</title></rect>\n",
        bx, h - bh, barW, bh, fill, r.seed, BalanceRun::outcomeName(r.outcome), r.seconds, r.hpLeft,
        r.hpStart, r.blowsTaken, r.blowsBlocked);
    out << fmt::format("<text x=\"{}\" y=\"{:.1f}\" class=\"a\" text-anchor=\"middle\">{}</text>\n",
                       bx + barW / 2, h - bh - 3, r.hpLeft);
    out << fmt::format("<text x=\"{}\" y=\"{}\" class=\"a\" text-anchor=\"middle\">{}</text>\n",
                       bx + barW / 2, h + 14, r.seed);
  }
  out << fmt::format("<text x=\"{}\" y=\"{}\" class=\"a\">seed (bar: time; number: health left)</text>\n",
                     kPad, h + 32);
  out << "</svg>\n";
}
}  // namespace

// Works through the input once, so the ampersand that begins an entity is not itself escaped
// again. With both quote marks covered, the result also fits inside a quoted attribute.
std::string BalanceHtml::escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void BalanceHtml::write(std::ostream& out, int variant, const std::vector<BalanceRun>& runs) {
  const std::vector<BalanceSummary> sums = BalanceSummary::of(runs);
  const std::vector<std::string> fighters = fightersOf(sums);
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      << fmt::format("<title>Kerbside balance, variant {}</title>\n", variant)
      << "<style>body{font-family:sans-serif;margin:1.5em;color:#222}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}th{background:#f3f3f3}"
         "td.n{text-align:left}figure{display:inline-block;margin:0 1em 1em "
         "0}.t{font-size:13px;font-weight:bold}"
         ".a{font-size:10px;fill:#555}.g{stroke:#e2e2e2}.lost{color:#b00}.won{color:#070}"
         "section{margin-top:1.2em}</style>\n</head><body>\n";
  out << fmt::format("<h1>Balance of variant {}</h1>\n<p>{} runs of the fighter bot. ", variant, runs.size());
  for (std::size_t f = 0; f < fighters.size(); ++f)
    out << fmt::format("<span style=\"color:{}\">&#9632; {}</span> ", colourOf(f), escape(fighters[f]));
  out << "</p>\n";
  // The head and legend are already written, so this branch closes the page itself. It also
  // shields `curve`, which needs at least one summary.
  if (sums.empty()) {
    out << "<p>No runs.</p>\n</body></html>\n";
    return;
  }
  out << "<h2>Difficulty curve</h2>\n";
  // Where `ran` is false there is no rate to plot; -1 makes `curve` skip the point.
  curve(out, "Win rate", sums, fighters, 100, "%",
        [](const BalanceSummary& s) { return s.ran() ? 100 * s.winRate : -1; });
  curve(out, "Health left (mean, % of start)", sums, fighters, 100, "%",
        [](const BalanceSummary& s) { return s.ran() ? 100 * s.meanHpLeftShare : -1; });
  // Both start at 0, so a negative median, the mark of a group without wins, cannot set the scale.
  // A longest median of 37.2 s gives ceil(3.72) * 10 = 40 as the top.
  double topTime = 0, topBlows = 0;
  for (const auto& s : sums)
    topTime = std::max(topTime, s.medianClear), topBlows = std::max(topBlows, s.meanTaken);
  curve(out, "Time to clear (median of won runs)", sums, fighters, std::ceil(topTime / 10) * 10, " s",
        [](const BalanceSummary& s) { return s.medianClear; });
  curve(out, "Blows taken (mean)", sums, fighters, std::ceil(topBlows / 5) * 5, "",
        [](const BalanceSummary& s) { return s.ran() ? s.meanTaken : -1; });

  out << "<h2>Summary</h2>\n<table><tr><th>level</th><th>fighter</th><th>runs</th><th>won</th><th>lost</th>"
         "<th>undecided</th><th>failed</th><th>win rate</th><th>median clear</th><th>health left</th>"
         "<th>blows taken</th><th>blocked</th></tr>\n";
  // The median has a test of its own, since a group can have completed runs and still no won one
  // to time.
  for (const auto& s : sums)
    out << fmt::format(
        "<tr><td>{}</td><td class=\"n\">{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
        "<td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
        s.level, escape(s.fighter), s.runs, s.won, s.lost, s.undecided, s.failed,
        BalanceSummary::shown(s.ran(), 100 * s.winRate, 0, "%", "&ndash;"),
        BalanceSummary::shown(s.medianClear >= 0, s.medianClear, 1, " s", "&ndash;"),
        BalanceSummary::shown(s.ran(), 100 * s.meanHpLeftShare, 0, "%", "&ndash;"),
        BalanceSummary::shown(s.ran(), s.meanTaken, 1, "", "&ndash;"),
        BalanceSummary::shown(s.ran(), s.meanBlocked, 1, "", "&ndash;"));
  out << "</table>\n";

  out << "<h2>Runs by level and fighter</h2>\n";
  for (const auto& s : sums) {
    // These point into `runs`, which must stay unchanged while the bars are drawn.
    std::vector<const BalanceRun*> mine;
    for (const BalanceRun& r : runs)
      if (r.level == s.level && r.fighter == s.fighter) mine.push_back(&r);
    out << fmt::format("<section><h3>Level {}, {}: {} of {} won</h3>\n", s.level, escape(s.fighter), s.won,
                       s.runs);
    seedBars(out, mine);
    // A failed run's bar is grey like an undecided one's, so the reason is spelled out below the
    // chart.
    for (const BalanceRun* r : mine)
      if (r->outcome == BalanceRun::Outcome::Failed)
        out << fmt::format("<p class=\"lost\">seed {} failed: {}</p>\n", r->seed, escape(r->problem));
    out << "</section>\n";
  }
  out << "</body></html>\n";
}
