#pragma once
// The launch action of a chapter page: the setting "TonvelDocsAction"
// names what the page does, each time it loads a chapter, with the
// chapter's first tagged example: compile it ("run"), render and play it
// ("listen") or open it as a document ("open"). The value is compared
// exactly; any other value, "Run" among them, does nothing.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tonvel_ui/core/manual/doc_code_tag.hpp"
#include "tonvel_ui/core/manual/markdown.hpp"

namespace tonvel_ui::core {

enum class DocLaunchAction { run, listen, open };

// The action a setting's value names; none for any other value.
std::optional<DocLaunchAction> doc_launch_action(std::string_view value);

// The example a launch action acts on: the first code block whose info
// string is a tag, by its position among all the chapter's blocks (the key
// of the block in the runner's tables), with its tag. Untagged blocks are
// passed over; later tagged ones never count.
struct DocLaunchExample {
  std::size_t index = 0;
  DocCodeTag tag;
  bool operator==(const DocLaunchExample&) const = default;
};
std::optional<DocLaunchExample> doc_launch_example(const std::vector<MarkdownBlock>& blocks);

}  // namespace tonvel_ui::core
