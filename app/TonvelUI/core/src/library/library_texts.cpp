/*
 * Builds user-facing sentences for the library: the step label for inserting an item, the notice
 * after an insertion naming the file and the undo key, and the message shown when the standard
 * instruments' source cannot be read.
 */
#include "tonvel_ui/core/library/library_texts.hpp"

namespace tonvel_ui::core::library_text {

std::string insert_step(std::string_view item_title) { return "Insert " + std::string(item_title); }

std::string inserted(std::string_view file_name, std::string_view undo_key) {
  return "Inserted into " + std::string(file_name) + ". Undo with " + std::string(undo_key) + ".";
}

std::string instruments_unreadable(std::string_view path, std::string_view reason) {
  return "The standard library's instruments could not be read from \u201C" + std::string(path) + "\u201D: " +
         std::string(reason) + ". They still compile: see the Engines section for what they are built on.";
}

}  // namespace tonvel_ui::core::library_text
