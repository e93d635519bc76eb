/*
 * Stores a source's text as a shared immutable string with a line index built over it.
 */
#include "tonvel_driver/source.hpp"

#include <utility>

namespace tonvel_driver {

Source::Source(std::string name, std::string text)
    : name(std::move(name)), text(std::make_shared<const std::string>(std::move(text))) {
  // this->text is the member, since the parameter of that name was moved from.
  lines = std::make_shared<const tonvel_ir::diag::LineIndex>(*this->text);
}

}  // namespace tonvel_driver
