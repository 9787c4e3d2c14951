// How an option is added to the command line together with what makes a
// value of it. A name among a few is stored as CLI11 parses it, since CLI11
// checks the name. Any other text is read in a second step: CLI11 first
// parses the whole command line and makes its own checks (the names, the
// choices, the ranges, what is required), then each option's read converts
// and checks its text, and the checks of several options together are
// made. The reads run by turn, not in the order their options were added
// (which is the order of the help): the first bad option by turn is the
// one a command with several is told of. The turns and the usage errors'
// words are the caller's.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace davrinex::exporter {

// An option that names one of `choices`, stored in `field` as CLI11 parses
// it. The help shows the names and the one whose value `field` starts as.
template <typename Value>
CLI::Option* add_choice(CLI::App& app, const std::string& name, Value& field,
                        const std::vector<std::pair<std::string, Value>>& choices,
                        const std::string& description) {
  std::vector<std::string> names;
  std::string start;
  for (const auto& [choice, value] : choices) {
    names.push_back(choice);
    if (value == field) {
      start = choice;
    }
  }
  return app
      .add_option_function<std::string>(
          name,
          [&field, choices](const std::string& given) {
            for (const auto& [choice, value] : choices) {
              if (choice == given) {
                field = value;
              }
            }
          },
          description)
      ->check(CLI::IsMember(names))
      ->default_str(start);
}

// Whether an option's read runs when the option is not given.
enum class Unset {
  read_start,  // it reads the value the option starts as
  skip,        // it does not run
};

// The reads of some options and the checks of what they give together,
// made into `Target` once the command line is parsed. `Turn` orders them
// (an enum of the caller's); those of one turn run in the order they were
// added.
template <typename Target, typename Turn = int>
class OptionReads {
 public:
  template <typename Value>
  using Read = std::function<void(const Value& value, Target& target)>;
  using Check = std::function<void(Target& target)>;

  // Adds option `names` to `app`, parsed by CLI11 into a Value that starts
  // as `start` and is held here until `read` is given it at `turn`.
  template <typename Value>
  CLI::Option* add_value(CLI::App& app, const std::string& names, Value start,
                         const std::string& description, Unset unset,
                         std::type_identity_t<Read<Value>> read, Turn turn = Turn{}) {
    auto value = std::make_shared<Value>(std::move(start));
    CLI::Option* option = app.add_option(names, *value, description);
    add_check(
        [option, unset, value, read = std::move(read)](Target& target) {
          if (unset == Unset::read_start || option->count() > 0) {
            read(*value, target);
          }
        },
        turn);
    return option;
  }

  // An option whose text its read takes as it is given.
  CLI::Option* add_text(CLI::App& app, const std::string& names, std::string start,
                        const std::string& description, Unset unset, Read<std::string> read,
                        Turn turn = Turn{}) {
    return add_value<std::string>(app, names, std::move(start), description, unset, std::move(read),
                                  turn);
  }

  // A check made at `turn`, of what several options give together.
  void add_check(Check check, Turn turn = Turn{}) { steps_.push_back({turn, std::move(check)}); }

  // The reads and checks by turn; the first to throw stops the rest.
  void run(Target& target) const {
    std::vector<const Step*> order;
    for (const Step& step : steps_) {
      order.push_back(&step);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Step* a, const Step* b) { return a->turn < b->turn; });
    for (const Step* step : order) {
      step->check(target);
    }
  }

 private:
  struct Step {
    Turn turn;
    Check check;
  };
  std::vector<Step> steps_;
};

}  // namespace davrinex::exporter
