// The command line read in the process: what each group of options sets
// in Options, and the usage error a bad command gets, with the first bad
// option told of when there are several. Nothing here reads a log or a
// video; the program's own runs are in command_line_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "export/cli/command_line.h"

namespace davrinex::exporter {
namespace {

constexpr int kDefaultJobs = 3;

// `words` split at spaces, after the program's name.
CommandLine parse(const std::string& words) {
  // argv[0] is the program's name by convention, so the words under test start at index 1. An
  // empty `words` still gives an argc of 1, which is how the {"", "logs is required"} case runs.
  std::vector<std::string> args = {"davrinex-export"};
  std::istringstream in(words);
  // Extraction splits at any whitespace and knows no quotes, so a value with a space in it cannot
  // be written in a case, and paths put into `words` must hold none.
  for (std::string word; in >> word;) {
    args.push_back(word);
  }
  std::vector<const char*> argv;
  // Pointers are taken only once `args` is complete. A push_back may move the strings to new
  // storage, and short strings commonly keep their characters inside the object, so pointers
  // collected in the loop above could dangle.
  for (const std::string& arg : args) {
    argv.push_back(arg.c_str());
  }
  // No null pointer ends this argv; argc alone bounds it. Both vectors die on return, so whatever
  // the result keeps of the words must be its own copy.
  return parse_command_line(static_cast<int>(argv.size()), argv.data(), kDefaultJobs);
}

// One command that must be accepted, with the checks to run on what it gave. The loop at the end
// of the test calls `expect` only after it has seen that there are options to look at.
struct ReadCase {
  std::string words;
  std::function<void(const Options&)> expect;
};

TEST(ParseCommandLine, OptionsAreReadIntoTheirFields) {
  // The preprocessor conditions inside the table add or drop whole rows, so its length depends on
  // the build; the loop below takes the rows as they come. A row for an option that only some
  // builds accept belongs under the matching condition.
  const ReadCase cases[] = {
      // Every option left out.
      {"short.csv -o -",
       [](const Options& o) {
         EXPECT_EQ(o.inputs, std::vector<std::string>{"short.csv"});
         EXPECT_EQ(o.output, "-");
         // The period is held in milliseconds and has a value even when nobody gave one;
         // period_auto is the separate flag that tells whether --period auto was asked for.
         EXPECT_EQ(o.period_ms, 100u);
         EXPECT_FALSE(o.period_auto);
         EXPECT_EQ(o.fps, FrameRate(30));
         EXPECT_EQ(o.scale, 1);
         EXPECT_EQ(o.background.kind, BackgroundKind::picture);
         EXPECT_EQ(o.timing, Timing::uniform);
         EXPECT_EQ(o.style, Style::window);
         EXPECT_EQ(o.sticks, SticksLook{});
         EXPECT_EQ(o.jobs, kDefaultJobs);
         // This asks whether a value is there at all, not whether an axis is reversed. Left out,
         // `reversed` is empty; --no-reverse fills it with four times false, as a later case
         // checks. The same goes for `range`, empty here but holding a ValueScale after --range
         // window.
         EXPECT_FALSE(o.overrides.reversed);
         EXPECT_FALSE(o.range);
         EXPECT_FALSE(o.onto);
       }},
      // Inputs, outputs and the run.
      {"a.csv b.csv -o out/ --format png --force -q --verbose -j 2 --vfr --copy-repeats",
       [](const Options& o) {
         // The inputs keep the order of the command line. The outer parentheses are needed because
         // the preprocessor would otherwise take the comma between the braces for one between
         // macro arguments.
         EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.csv", "b.csv"}));
         EXPECT_EQ(o.folder_type, "png");
         EXPECT_TRUE(o.force && o.quiet && o.verbose && o.vfr && o.copy_repeats);
         EXPECT_EQ(o.jobs, 2);
       }},
      // The mapping.
      {"short.csv -o - --roll 2 --gas Thr --reverse roll,gas --range 988:2012",
       [](const Options& o) {
         // Columns are indexed in the order roll, nick, yaw, gas, and the choice stays text
         // whether it is a number or a name: "2" for roll at 0, "Thr" for gas at 3. An axis not
         // mentioned, such as nick at 1, stays empty.
         EXPECT_EQ(o.overrides.columns[0], "2");
         EXPECT_FALSE(o.overrides.columns[1]);
         EXPECT_EQ(o.overrides.columns[3], "Thr");
         // The list roll,gas sets the first and the last flag in the same axis order and leaves
         // nick and yaw false, but present.
         EXPECT_EQ(o.overrides.reversed,
                   (std::array<bool, kChannelCount>{true, false, false, true}));
         EXPECT_EQ(o.range, (ValueScale{ValueScale::Kind::range, 988, 2012}));
       }},
      // Nick and gas by their other names.
      {"short.csv -o - --pitch Ele --throttle 3",
       [](const Options& o) {
         // The other names fill the same slots as --nick and --gas: --pitch lands at 1 and
         // --throttle at 3.
         EXPECT_EQ(o.overrides.columns[1], "Ele");
         EXPECT_EQ(o.overrides.columns[3], "3");
       }},
      {"short.csv --print-mapping --no-reverse --range window",
       [](const Options& o) {
         // No -o is given in this case, and the command is still accepted: printing the mapping
         // lifts the need for an output, while "short.csv" alone is an error in the table of bad
         // commands.
         EXPECT_TRUE(o.print_mapping);
         // An array full of false compares equal only if the optional holds one, so this fails if
         // --no-reverse is merely taken as "nothing said".
         EXPECT_EQ(o.overrides.reversed, (std::array<bool, kChannelCount>{}));
         EXPECT_EQ(o.range, ValueScale{});
       }},
      // The timing.
      {"short.csv -o - --period auto --timing log --fps 59.94 --from 01:15,3 --to 80 "
       "--interpolate linear",
       [](const Options& o) {
         EXPECT_TRUE(o.period_auto);
         EXPECT_EQ(o.timing, Timing::log);
         // The decimal 59.94 is read as the broadcast rate 60000/1001 (59.94006 when rounded), not
         // as 5994/100. Who wants exactly 59.94 can write it as a fraction, as the next case does
         // with 2997/50.
         EXPECT_EQ(o.fps, FrameRate(60000, 1001));
         // Minutes and seconds, with a comma as the decimal mark: 1 * 60 + 15.3 = 75.3 seconds,
         // held as 75300 milliseconds. The plain 80 of --to is seconds as well and becomes 80000.
         EXPECT_EQ(o.from_ms, 75300);
         EXPECT_EQ(o.to_ms, 80000);
         EXPECT_EQ(o.interpolation, Interpolation::linear);
       }},
      {"short.csv -o - --period 40 --fps 2997/50",
       [](const Options& o) {
         EXPECT_EQ(o.period_ms, 40u);
         EXPECT_FALSE(o.period_auto);
         EXPECT_EQ(o.fps, FrameRate(2997, 50));
       }},
      // The look.
      {"short.csv -o f_%05d.png --background #10a0Ff --scale 3",
       [](const Options& o) {
         EXPECT_EQ(o.background.kind, BackgroundKind::colour);
         // Two hex digits for each channel, in either case: 10, a0 and Ff give 0x10, 0xa0 and
         // 0xff.
         EXPECT_EQ(o.background.colour, (Rgb{0x10, 0xa0, 0xff}));
         EXPECT_EQ(o.scale, 3);
       }},
      {"short.csv -o f_%05d.png --background transparent",
       [](const Options& o) { EXPECT_EQ(o.background.kind, BackgroundKind::transparent); }},
#ifdef DAVRINEX_EXPORT_LOOKS
      {"short.csv -o - --style sticks --layout mode1 --frame circle --trail 1.5 "
       "--color #11223344 --trail-color #abcdef --line-width 3 --values percent --opacity 0.25",
       [](const Options& o) {
         EXPECT_EQ(o.style, Style::sticks);
         EXPECT_EQ(o.layout, Layout::mode1);
         EXPECT_EQ(o.sticks.shape, GimbalShape::circle);
         EXPECT_EQ(o.sticks.trail_seconds, 1.5);
         // Eight digits carry the alpha in the last pair, here 0x44. With six, as in --trail-color
         // #abcdef below, the alpha is filled in as 0xff, fully opaque.
         EXPECT_EQ(o.sticks.colour, (Rgba{0x11, 0x22, 0x33, 0x44}));
         EXPECT_EQ(o.sticks.trail_colour, (Rgba{0xab, 0xcd, 0xef, 0xff}));
         EXPECT_EQ(o.sticks.line_width, 3.0);
         EXPECT_EQ(o.sticks.values, ValueText::percent);
         EXPECT_EQ(o.sticks.opacity, 0.25);
       }},
      {"short.csv -o - --width 800", [](const Options& o) { EXPECT_EQ(o.width, 800); }},
#endif
#ifdef DAVRINEX_EXPORT_VIDEO
      {"short.csv -o a.mp4 --codec libx264 --crf 20",
       [](const Options& o) {
         EXPECT_EQ(o.codec, "libx264");
         EXPECT_EQ(o.crf, 20);
       }},
      // --onto: by hand, where the overlay goes; by the clocks, how they
      // pair log and video.
      {"short.csv --onto dvr.mp4 -o out.mp4 --offset -2.5 --position 10,-20 --margin 4 "
       "--size 40% --opacity 0.5 --preset slow --crf 10",
       [](const Options& o) {
         // A failed ASSERT leaves only this lambda, which keeps the lines below from reading an
         // empty optional; the loop then goes on with the next case.
         ASSERT_TRUE(o.onto);
         EXPECT_EQ(o.onto->video, "dvr.mp4");
         // The offset given by hand is the first number of the map, in seconds and with its sign;
         // the second stays 1.0.
         EXPECT_EQ(o.onto->time_map, (TimeMap{-2.5, 1.0}));
         // X,Y leaves the named place empty and fills the pair. Negative coordinates are taken
         // here, whereas a negative --margin is refused with a pointer to this form.
         EXPECT_EQ(o.onto->position, (OverlayPosition{std::nullopt, {10, -20}}));
         EXPECT_EQ(o.onto->margin, 4);
         // The flag beside the number tells a percentage from pixels: 40% gives {40, true}, and
         // 800 in a later case gives {800, false}.
         EXPECT_EQ(o.onto->width, (OverlayWidth{40, true}));
         EXPECT_EQ(o.onto->opacity, 0.5);
         EXPECT_EQ(o.onto->preset, "slow");
         EXPECT_EQ(o.onto->crf, 10);
         // With --offset there is nothing to pair, so no sync settings are made. The next case
         // leaves --offset out and must have them.
         EXPECT_FALSE(o.onto->sync);
         // The knobs alone over the video; the sticks style keeps its own.
         EXPECT_EQ(o.background.kind, BackgroundKind::transparent);
         // Under --onto, --opacity 0.5 goes to the overlay as a whole. Were it written to the
         // sticks as well, it could be applied twice.
         EXPECT_EQ(o.sticks.opacity, 1.0);
       }},
      {"short.csv --onto dvr.mp4 -o out.mp4 --log-tz +02:00 --flight-gap 2.5 --video-clock end "
       "--search 5 --background picture",
       [](const Options& o) {
         // Both levels are checked before the reference to *o.onto->sync is taken below. The &&
         // stops at an empty `onto`, so the second test never reads through it.
         ASSERT_TRUE(o.onto && o.onto->sync);
         // The offset is not known while the command line is read, so the map stays at its default
         // here.
         EXPECT_EQ(o.onto->time_map, TimeMap{});
         EXPECT_EQ(o.onto->position, OverlayPosition{});
         EXPECT_EQ(o.onto->crf, kOntoCrf);
         const SyncSettings& sync = *o.onto->sync;
         EXPECT_EQ(sync.log_tz, "+02:00");
         // Given in seconds and held in milliseconds: 2.5 becomes 2500. The --search value two
         // lines down stays in seconds, so the two must not be mixed up in arithmetic.
         EXPECT_EQ(sync.flight_gap_ms, 2500);
         EXPECT_EQ(sync.video_stamp, SyncSettings::VideoStamp::end);
         EXPECT_EQ(sync.search_s, 5.0);
         EXPECT_EQ(sync.method, SyncSettings::Method::automatic);
         EXPECT_FALSE(sync.print);
         // The transparent background under --onto is only a default: an explicit --background
         // picture is kept.
         EXPECT_EQ(o.background.kind, BackgroundKind::picture);
       }},
#ifdef DAVRINEX_EXPORT_LOOKS
      // --onto with no look, size nor margin: the sticks style a third of
      // the video's width, the margin left to the video's height.
      {"short.csv --onto dvr.mp4 -o out.mp4",
       [](const Options& o) {
         ASSERT_TRUE(o.onto);
         EXPECT_EQ(o.style, Style::sticks);
         EXPECT_EQ(o.onto->width, (OverlayWidth{kOntoSizePercent, true}));
         // Pins the constant's number. The line above compares with the constant itself and would
         // follow any change to it without a failure.
         EXPECT_EQ(kOntoSizePercent, 33);
         EXPECT_FALSE(o.onto->margin);
         EXPECT_EQ(o.onto->position, OverlayPosition{});
         EXPECT_EQ(o.scale, 1);
       }},
      // The window's look keeps its own size, the view at --scale.
      {"short.csv --onto dvr.mp4 -o out.mp4 --style window",
       [](const Options& o) {
         EXPECT_EQ(o.style, Style::window);
         // The default of 33 percent belongs to the sticks style, so naming the window style must
         // leave the width empty rather than have the view resized.
         EXPECT_FALSE(o.onto->width);
         EXPECT_FALSE(o.onto->margin);
       }},
      {"short.csv --onto dvr.mp4 -o out.mp4 --style window --margin 0",
       [](const Options& o) {
         EXPECT_EQ(o.style, Style::window);
         EXPECT_FALSE(o.onto->width);
         // A margin of 0 is a choice, not a missing one: the comparison holds only if the optional
         // contains 0, unlike the case before, where it is empty.
         EXPECT_EQ(o.onto->margin, 0);
       }},
      // --scale or --size give the sticks' size.
      {"short.csv --onto dvr.mp4 -o out.mp4 --scale 2",
       [](const Options& o) {
         EXPECT_EQ(o.style, Style::sticks);
         EXPECT_EQ(o.scale, 2);
         // An explicit --scale must keep the default percentage from being filled in; otherwise
         // two sizes would stand side by side.
         EXPECT_FALSE(o.onto->width);
       }},
      {"short.csv --onto dvr.mp4 -o out.mp4 --size 800 --margin 12",
       [](const Options& o) {
         EXPECT_EQ(o.style, Style::sticks);
         EXPECT_EQ(o.onto->width, (OverlayWidth{800, false}));
         EXPECT_EQ(o.onto->margin, 12);
       }},
#endif
      {"short.csv --onto dvr.mp4 --print-sync --sync clock",
       [](const Options& o) {
         // --print-sync, like --print-mapping, needs no -o. Without it, the same command is
         // refused with "no output: give one with -o".
         ASSERT_TRUE(o.onto && o.onto->sync);
         EXPECT_TRUE(o.onto->sync->print);
         EXPECT_EQ(o.onto->sync->method, SyncSettings::Method::clock);
         // The defaults when neither --flight-gap nor --search is given: 10 seconds, held as 10000
         // milliseconds, and 30 seconds, held as seconds.
         EXPECT_EQ(o.onto->sync->flight_gap_ms, 10'000);
         EXPECT_EQ(o.onto->sync->search_s, 30.0);
         EXPECT_EQ(o.onto->sync->report, "");
       }},
      {"short.csv --onto dvr.mp4 --print-sync --sync motion --sync-report out/Report.PNG",
       [](const Options& o) {
         ASSERT_TRUE(o.onto && o.onto->sync);
         // The ending is accepted in capitals and the path is kept as typed; r.jpg is refused in
         // the table of bad commands.
         EXPECT_EQ(o.onto->sync->report, "out/Report.PNG");
       }},
#endif
#ifndef DAVRINEX_EXPORT_LOOKS
      // The Windows build draws only the window's look, at its own size
      // (the mappings shown: no ffmpeg.exe sought).
      {"short.csv --onto dvr.mp4 --print-mapping --offset 1",
       [](const Options& o) {
         // The --offset in this command matters: a build without DAVRINEX_EXPORT_VIDEO refuses
         // --onto without it, as the last row of the bad commands shows.
         ASSERT_TRUE(o.onto);
         EXPECT_EQ(o.style, Style::window);
         EXPECT_FALSE(o.onto->width);
         EXPECT_FALSE(o.onto->margin);
       }},
#endif
  };
  for (const ReadCase& c : cases) {
    // The checks in the lambdas do not name their command; this adds it to every failure reported
    // until the end of the loop's turn.
    SCOPED_TRACE(c.words);
    const CommandLine line = parse(c.words);
    EXPECT_EQ(line.status, kExitDone);
    EXPECT_EQ(line.err_text, "");
    // This ASSERT stands in the test's own body, so a failure ends the whole test and the
    // remaining cases do not run. It has to come before the dereference in the next line.
    ASSERT_TRUE(line.options) << line.err_text;
    c.expect(*line.options);
  }
}

TEST(ParseCommandLine, HelpAndVersionAreTextsToPrint) {
  // The second command would be complete without --version, which shows that the text to print
  // takes precedence: no options come back, so a caller has nothing to run.
  for (const std::string words : {"--help", "short.csv -o - --version"}) {
    const CommandLine line = parse(words);
    EXPECT_EQ(line.status, kExitDone) << words;
    EXPECT_FALSE(line.options) << words;
    EXPECT_NE(line.out_text, "") << words;
    EXPECT_EQ(line.err_text, "") << words;
  }
}

// The help opens with the common job, gives --nick and --gas their other
// names, and shows no default where the video or the clocks give it.
TEST(ParseCommandLine, TheHelpOpensWithTheCompositeOntoAVideo) {
  const std::string help = parse("--help").out_text;
  EXPECT_TRUE(help.starts_with(
      "Composite a log onto a flight video: davrinex-export LOG --onto VIDEO -o OUT.mp4\n"))
      << help;
  // The blanks are part of the search: two before the names, and one after the type, so that a
  // type followed directly by another character does not match.
  for (const char* names : {"  --nick,--pitch TEXT ", "  --gas,--throttle TEXT ",
                            "  --offset TEXT ", "  --margin INT "}) {
    EXPECT_NE(help.find(names), std::string::npos) << names;
  }
  // npos is the wanted result here: nothing may follow the type with an equals sign. The loop
  // above has already made sure that both options are listed, so these two checks cannot pass just
  // because an option is gone.
  EXPECT_EQ(help.find("--offset TEXT="), std::string::npos);
  EXPECT_EQ(help.find("--margin INT="), std::string::npos);
}

// Used by this test and by the one on outputs that are inputs. Both add the program's name and the
// line about --help themselves, so `message` holds only what lies between.
struct ErrorCase {
  std::string words;
  std::string message;  // after the program's name, before the pointer to --help
};

// The rows with several mistakes fix the order of the checks. CLI11's come first; --from goes
// before --period, and --scale before --range. After --range come options that need --onto, then
// --background, then --color, which precedes both --trail-color and the clash of --width with
// --scale. That clash precedes a misplaced --opacity, which in turn precedes the missing output.
// Under --onto the order runs --position, --opacity, --crf, --flight-gap. Moving a check in the
// parser can therefore break rows whose own message has not changed.
TEST(ParseCommandLine, BadCommandsAreUsageErrors) {
  // Several values sit just past a limit: --fps 1001 against 1000, --scale 9 against 8, --period 0
  // against 1. --crf has two limits: 64 fails CLI11's range of 0 to 63, while 52 passes that and
  // is stopped by the limit of 51 under --onto. The size quoted for --scale, 1274 x 420 at 2,
  // means a view of 637 x 210 at 1, so these rows change with the view's size.
  const ErrorCase cases[] = {
      // CLI11's own checks.
      {"", "logs is required"},
      {"short.csv -o - --bogus", "The following argument was not expected: --bogus"},
      {"short.csv -o - --reverse roll --no-reverse", "--reverse excludes --no-reverse"},
      {"short.csv -o - --timing sometimes", "--timing: sometimes not in {uniform,log}"},
      {"short.csv -o - --crf 64", "--crf: Value 64 not in range 0 to 63"},
      {"short.csv -o - --fps 30 --fps 60", "--fps: At Most 1 required but received 2"},
      // The outputs.
      {"short.csv", "no output: give one with -o"},
      {"short.csv -o frames.png",
       "a PNG sequence needs one frame number in its name, as in frame_%05d.png"},
      {"a.csv b.csv -o a.mp4", "several logs need a folder as -o (or - for raw frames)"},
      // The mapping.
      {"short.csv -o - --reverse roll,rudder",
       "--reverse: \"rudder\" is no axis; the axes are roll, nick, yaw, gas"},
      {"short.csv -o - --range 988",
       "--range: \"988\" is neither window nor MIN:MAX, the whole values at the two ends of "
       "travel with MIN below MAX (988:2012)"},
      // The timing.
      {"short.csv -o - --from soon",
       "--from: \"soon\" is no time; give seconds (75.3) or minutes and seconds (01:15,3)"},
      {"short.csv -o - --from 5 --to 2", "--from must lie before --to"},
      {"short.csv -o - --to 99999999999999",
       "--to: \"99999999999999\" is too large: seconds and minutes go up to 1099511627776, far "
       "beyond any log"},
      {"short.csv -o - --from 01:75",
       "--from: \"01:75\" has 60 seconds or more after its minutes; the seconds of minutes and "
       "seconds stay below 60 (01:15,3)"},
      {"short.csv -o - --period 0",
       "--period: \"0\" is neither auto nor whole milliseconds from 1 to 3600000"},
      {"short.csv -o - --fps 1001",
       "--fps: \"1001\" is no frame rate; give frames per second from 1 to 1000: a whole number "
       "(30), a decimal (59.94) or a fraction (60000/1001)"},
      // The look.
      {"short.csv -o - --scale 9",
       "--scale: \"9\" is no whole number from 1 to 8; the view is drawn at whole multiples of "
       "its size (2: 1274 x 420)"},
      {"short.csv -o - --background pink",
       "--background: \"pink\" is none of picture, transparent or #RRGGBB"},
      {"short.csv -o - --width 1000 --scale 2",
       "--width and --scale both give the size: give one of them"},
      // The sticks style.
      {"short.csv -o - --color red", "--color: \"red\" is no colour; give #RRGGBB or #RRGGBBAA"},
      {"short.csv -o - --trail-color #12345",
       "--trail-color: \"#12345\" is no colour; give #RRGGBB or #RRGGBBAA"},
      {"short.csv -o - --opacity 0.5", "--opacity: goes with --onto or --style sticks"},
      // --onto's options without it.
      {"short.csv -o - --offset 3", "--offset needs --onto"},
      {"short.csv -o - --log-tz UTC --search 5", "--log-tz needs --onto"},
      // Several bad options: the first by the order of the checks, not of
      // the command line.
      {"short.csv -o - --fps 0 --bogus", "The following argument was not expected: --bogus"},
      {"--period 0", "logs is required"},
      {"short.csv -o - --fps 0 --style fancy", "--style: fancy not in {window,sticks}"},
      {"short.csv -o - --period 0 --from soon",
       "--from: \"soon\" is no time; give seconds (75.3) or minutes and seconds (01:15,3)"},
      {"short.csv -o - --fps 0 --period 0",
       "--period: \"0\" is neither auto nor whole milliseconds from 1 to 3600000"},
      {"short.csv -o - --range 5 --scale 9",
       "--scale: \"9\" is no whole number from 1 to 8; the view is drawn at whole multiples of "
       "its size (2: 1274 x 420)"},
      {"short.csv -o - --offset 3 --range 5",
       "--range: \"5\" is neither window nor MIN:MAX, the whole values at the two ends of travel "
       "with MIN below MAX (988:2012)"},
      {"short.csv -o - --background pink --offset 3", "--offset needs --onto"},
      {"short.csv -o - --color red --background pink",
       "--background: \"pink\" is none of picture, transparent or #RRGGBB"},
      {"short.csv -o - --trail-color #12 --color red",
       "--color: \"red\" is no colour; give #RRGGBB or #RRGGBBAA"},
      {"short.csv -o - --width 1000 --scale 2 --color red",
       "--color: \"red\" is no colour; give #RRGGBB or #RRGGBBAA"},
      {"short.csv --opacity 2 --scale 2 --width 1000",
       "--width and --scale both give the size: give one of them"},
      {"short.csv --opacity 2", "--opacity: goes with --onto or --style sticks"},
#ifdef DAVRINEX_EXPORT_LOOKS
      {"short.csv -o - --style sticks --opacity 2", "--opacity: \"2\" is no number from 0 to 1"},
      {"short.csv --style sticks --opacity 0.5", "no output: give one with -o"},
#else
      {"short.csv -o - --style sticks",
       "--style sticks: this build draws only the window's look at whole scales (--scale); the "
       "other looks need cairo, which the Windows build lacks"},
#endif
#ifdef DAVRINEX_EXPORT_VIDEO
      {"short.csv -o - --ffmpeg /x",
       "--ffmpeg: this build writes videos with FFmpeg's libraries and runs no ffmpeg program"},
      // --onto and its options.
      {"short.csv --onto dvr.mp4 -o out.mp4 --fps 30",
       "--fps: --onto keeps the video's own frames, times and encoder"},
      {"short.csv --onto dvr.mp4", "no output: give one with -o"},
      {"short.csv --onto dvr.mp4 -o out.png",
       "--onto writes a video file: give -o a name such as out.mp4, out.mkv or out.mov, not "
       "\"out.png\""},
      {"short.csv --onto dvr.mp4 -o out.mp4 --offset x", "--offset: \"x\" is no number of seconds"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --position middle",
       "--position: \"middle\" is none of top-left, top-center, top-right, bottom-left, "
       "bottom-center, bottom-right, center or X,Y"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --margin -3",
       "--margin: no negative margins; place it with --position X,Y"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --size 0",
       "--size: \"0\" is neither whole pixels (800) nor a percentage (40%)"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --opacity 2",
       "--opacity: \"2\" is no number from 0 to 1"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --crf 52", "--crf: at most 51 with --onto"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --width 100",
       "--width: with --onto the overlay's width is given with --size"},
      // The pairing.
      {"short.csv --onto dvr.mp4 -o out.mp4 --offset 1 --search 5",
       "--search: --offset gives the offset by hand; leave out one of them"},
      {"a.csv b.csv --onto dvr.mp4 -o out.mp4 --offset 1",
       "several logs or videos with --offset: composite one log at a time, or leave out --offset "
       "to pair them by their clocks"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --log-tz Mars/Olympus",
       "--log-tz: \"Mars/Olympus\" is neither a zone of the zone database (Europe/Berlin) nor an "
       "offset such as +02:00"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --flight-gap 0",
       "--flight-gap: \"0\" is no positive number of seconds"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --search 0",
       "--search: \"0\" is no positive number of seconds"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --sync clock --search 5",
       "--search: only with --sync auto, where the video's motion refines the clocks' offset"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --sync clock --sync-report r.png",
       "--sync-report: only with --sync motion or auto, where the video's motion is measured"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --sync-report r.jpg",
       "--sync-report: \"r.jpg\" is no PNG file: give a name such as report.png"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --offset 1 --sync-report r.png",
       "--sync-report: --offset gives the offset by hand; leave out one of them"},
      {"short.csv -o out.mp4 --sync-report r.png", "--sync-report needs --onto"},
      {"a.csv b.csv --onto dvr.mp4 -o out.mp4 --sync motion",
       "--sync motion: one log onto one video; pair several by their clocks with --sync auto"},
      // Several bad options of --onto.
      {"short.csv --onto dvr.mp4 -o out.mp4 --opacity 2 --position middle",
       "--position: \"middle\" is none of top-left, top-center, top-right, bottom-left, "
       "bottom-center, bottom-right, center or X,Y"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --crf 52 --opacity 2",
       "--opacity: \"2\" is no number from 0 to 1"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --search 0 --log-tz Mars/Olympus",
       "--log-tz: \"Mars/Olympus\" is neither a zone of the zone database (Europe/Berlin) nor an "
       "offset such as +02:00"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --flight-gap 0 --crf 52",
       "--crf: at most 51 with --onto"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --fps 0 --crf 52",
       "--fps: \"0\" is no frame rate; give frames per second from 1 to 1000: a whole number "
       "(30), a decimal (59.94) or a fraction (60000/1001)"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --fps 30 --scale 9",
       "--scale: \"9\" is no whole number from 1 to 8; the view is drawn at whole multiples of "
       "its size (2: 1274 x 420)"},
      {"short.csv --onto dvr.mp4 -o out.mp4 --background pink --position middle",
       "--position: \"middle\" is none of top-left, top-center, top-right, bottom-left, "
       "bottom-center, bottom-right, center or X,Y"},
#else
      {"short.csv --onto dvr.mp4 -o out.mp4",
       "--onto: the Windows build cannot pair logs and videos by their clocks (it has no zone "
       "database); give the offset with --offset"},
#endif
  };
  for (const ErrorCase& c : cases) {
    const CommandLine line = parse(c.words);
    EXPECT_EQ(line.status, kExitUsage) << c.words;
    EXPECT_FALSE(line.options) << c.words;
    EXPECT_EQ(line.out_text, "") << c.words;
    // The whole text is compared, so a second complaint about the same command would fail as
    // surely as a wrong one. CLI11's own messages must come in the same frame as the parser's.
    EXPECT_EQ(line.err_text,
              "davrinex-export: " + c.message + "\nRun with --help for more information.\n")
        << c.words;
  }
}

// The video outputs are FFmpeg's libraries' here; the Windows build looks for
// ffmpeg.exe before it reads the names.
#ifdef DAVRINEX_EXPORT_VIDEO
// An output that is one of the inputs would replace it, --force or not:
// the same file by its device and inode (another spelling of its path, a
// hard link), or a name not made yet that resolves to an input's path. A
// log and a video made here, as the inode is only known of a file.
TEST(ParseCommandLine, AnOutputThatIsAnInputIsAUsageError) {
  namespace fs = std::filesystem;
  // The random number keeps test runs at the same time out of each other's folder. The path ends
  // up in `words`, so the system's temporary folder must have no whitespace in its name.
  const fs::path dir =
      fs::temp_directory_path() / ("davrinex_parse_same_" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  // The folders have to come before the files: an ofstream creates a file but no missing folder,
  // and it would fail here without a word.
  fs::create_directories(dir / "videos");
  fs::create_directories(dir / "out");
  for (const char* file : {"flight.mp4", "dvr.mp4", "videos/a.mp4", "out/a.mp4"}) {
    // The temporary stream closes at the end of the statement, so each file exists by the time a
    // command is parsed. One byte will do, as the cases turn on which file a path leads to and not
    // on what it holds.
    std::ofstream(dir / file) << "x";
  }
  // A hard link needs its target to exist already. Both names then share one inode, which no
  // comparison of paths could reveal.
  fs::create_hard_link(dir / "dvr.mp4", dir / "linked.mp4");
  const std::string d = dir.string() + "/";
  // Messages repeat each path as it was typed, "out/../" included, even though it is compared in
  // resolved form. In the folder cases the clash lies in a derived name: flight.csv with --format
  // mp4 would be written to flight.mp4, and videos/a.mp4 composited into out/ would become
  // out/a.mp4, each of them also given as a log.
  const ErrorCase cases[] = {
      // Without --onto: a video named as a log.
      {d + "flight.mp4 -o " + d + "flight.mp4 --force",
       "-o " + d + "flight.mp4: that is the log " + d + "flight.mp4; the output would replace it"},
      {d + "flight.mp4 -o " + d + "out/../flight.mp4",
       "-o " + d + "out/../flight.mp4: that is the log " + d +
           "flight.mp4; the output would replace it"},
      // A folder's output named after one log is another log.
      {d + "flight.csv " + d + "flight.mp4 -o " + d + " --format mp4 --force",
       "-o " + d + ": " + d + "flight.mp4, the output of " + d + "flight.csv, is the log " + d +
           "flight.mp4; the output would replace it"},
      // Not made yet, and the same path once resolved.
      {"new.mp4 -o ./new.mp4",
       "-o ./new.mp4: that is the log new.mp4; the output would replace it"},
#ifdef DAVRINEX_EXPORT_VIDEO
      // The video under --onto, by another name or a hard link.
      {"short.csv --onto " + d + "dvr.mp4 -o " + d + "./dvr.mp4 --force",
       "-o " + d + "./dvr.mp4: that is the video given to --onto; the composite would replace it"},
      {"short.csv --onto " + d + "dvr.mp4 -o " + d + "linked.mp4 --force",
       "-o " + d +
           "linked.mp4: that is the video given to --onto; the composite would replace "
           "it"},
      // The log under --onto.
      {d + "flight.mp4 --onto " + d + "dvr.mp4 -o " + d + "flight.mp4 --force",
       "-o " + d + "flight.mp4: that is the log " + d +
           "flight.mp4; the composite would replace it"},
      // A folder of videos composited into itself, or over a log named as
      // one of its videos.
      {"short.csv --onto " + d + "videos/ -o " + d + "videos/ --force",
       "-o " + d +
           "videos/: that is the folder of videos given to --onto; each composite would "
           "replace its video"},
      {"short.csv --onto " + d + "videos -o " + d + "out/../videos/",
       "-o " + d +
           "out/../videos/: that is the folder of videos given to --onto; each composite "
           "would replace its video"},
      {d + "out/a.mp4 --onto " + d + "videos/ -o " + d + "out/ --force",
       "-o " + d + "out/: the composite of the video a.mp4 there is the log " + d +
           "out/a.mp4; the composite would replace it"},
#endif
  };
  // Most of these commands carry --force, which must not lift the refusal: it may allow an
  // existing file to be overwritten, but not an input.
  for (const ErrorCase& c : cases) {
    const CommandLine line = parse(c.words);
    EXPECT_EQ(line.status, kExitUsage) << c.words;
    EXPECT_FALSE(line.options) << c.words;
    EXPECT_EQ(line.err_text,
              "davrinex-export: " + c.message + "\nRun with --help for more information.\n")
        << c.words;
  }
  // Other names in the same folders are outputs as before.
  const std::string kept[] = {
      d + "flight.mp4 -o " + d + "out/flight.mp4 --force",
#ifdef DAVRINEX_EXPORT_VIDEO
      "short.csv --onto " + d + "dvr.mp4 -o " + d + "out.mp4 --force",
      "short.csv --onto " + d + "videos/ -o " + d + "out/ --force",
#endif
  };
  // The counterpart to the refusals: a file that exists at the output is no obstacle by itself.
  // Compositing videos/ into out/ would write out/a.mp4, which exists, but the log here is
  // short.csv, so no input is hit.
  for (const std::string& words : kept) {
    const CommandLine line = parse(words);
    EXPECT_EQ(line.status, 0) << words << "\n" << line.err_text;
  }
  // The checks above are EXPECTs, which let the test go on after a failure, so the folder is
  // removed then too. An ASSERT in this body would return before this line and leave it behind.
  fs::remove_all(dir);
}
#endif

}  // namespace
}  // namespace davrinex::exporter
