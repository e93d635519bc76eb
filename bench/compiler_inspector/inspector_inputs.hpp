/*
 * Builds the two large inputs the inspector benchmarks share. program_text assembles a JSON
 * program of tracks, notes and spans, and program_tree parses that same text into a JSONTree; each
 * is kept in a function-local static and built once per process. big_graph builds a new
 * GraphDocument on every call. It wires each track's chain into a randomly chosen bus and into the
 * master sum, then adds a long master effect chain ending at one output node.
 */
#pragma once
// The inputs of the inspector's benchmarks: a program document of about
// 50 MB as the engine writes it, and a mixing graph of 2,000 nodes.

#include <random>
#include <string>

#include "tonvel_ui/core/graph_document.hpp"
#include "tonvel_ui/core/json_tree.hpp"

namespace inspector_bench {

using namespace tonvel_ui::core;

// A program document the way the engine writes it (two-space indentation,
// every note with its ratios and span), of about `megabytes` MB.
inline const std::string& program_text(std::size_t megabytes = 50) {
  // The text is built on the first call only, so that call's megabytes fixes the size and later
  // arguments change nothing.
  static const std::string text = [megabytes] {
    std::string out = "{\n  \"ir_version\": 1,\n  \"title\": \"Bench\",\n  \"tracks\": [\n";
    const std::size_t target = megabytes * 1000 * 1000;
    int track = 0;
    // Whole tracks of 20,000 notes are added until the target is reached, so the text can
    // overshoot it by up to one track.
    while (out.size() < target) {
      if (track) out += ",\n";
      out += "    {\n      \"id\": " + std::to_string(track) + ",\n      \"name\": \"track " + std::to_string(track) +
             "\",\n      \"kind\": \"instrument\",\n      \"notes\": [\n";
      for (int i = 0; i < 20000; ++i) {
        if (i) out += ",\n";
        const std::string n = std::to_string(i);
        // Each note's fields are derived from i: for i = 25, start is 25/8, start_sec is 3.125000
        // as to_string prints it, pitch is 48 + 25 % 24 = 49, and the span runs from 1000 to 1030.
        out += "        {\n          \"id\": " + n +
               ",\n          \"start\": {\n            \"num\": " + n +
               ",\n            \"den\": 8\n          },\n          \"duration\": {\n            \"num\": 1,\n"
               "            \"den\": 8\n          },\n          \"start_sec\": " + std::to_string(i * 0.125) +
               ",\n          \"pitch\": " + std::to_string(48 + i % 24) +
               ".0,\n          \"velocity\": 0.7,\n          \"articulation\": \"normal\",\n"
               "          \"span\": {\n            \"file\": 0,\n            \"start\": " + std::to_string(i * 40) +
               ",\n            \"end\": " + std::to_string(i * 40 + 30) + "\n          }\n        }";
      }
      out += "\n      ],\n      \"span\": {\n        \"file\": 0,\n        \"start\": 1,\n        \"end\": 2\n      }\n    }";
      ++track;
    }
    out += "\n  ]\n}\n";
    return out;
  }();
  return text;
}

// A mixing graph of 250 tracks with effects, faders and sends into eight
// buses, then the master chain: 2,000 nodes.
inline GraphDocument big_graph() {
  GraphDocument g;
  g.sample_rate = 48000;
  std::int64_t id = 0;
  // Gives each node the next sequential id and stereo in and out, and appends it to both nodes and
  // order, so order first follows creation.
  auto add = [&](GraphNode::Kind kind) {
    GraphNode n;
    n.id = id++;
    n.kind = std::move(kind);
    n.channels_in = 2;
    n.channels_out = 2;
    g.nodes.push_back(n);
    g.order.push_back(n.id);
    return n.id;
  };
  std::vector<std::int64_t> buses;
  for (int b = 0; b < 8; ++b) {
    GraphNode::Kind sum("sum");
    sum.strip = GraphNode::Strip{"bus", b};
    buses.push_back(add(sum));
  }
  GraphNode::Kind master_sum("sum");
  master_sum.strip = GraphNode::Strip{"master", std::nullopt};
  const std::int64_t master = add(master_sum);
  // A fixed seed makes every call pick the same bus for each send.
  std::mt19937 random(1);
  for (int t = 0; t < 248; ++t) {
    GraphNode::Kind source("instrument");
    source.track = t;
    std::int64_t previous = add(source);
    for (int e = 0; e < 4; ++e) {
      GraphNode::Kind effect("effect");
      effect.strip = GraphNode::Strip{"track", t};
      effect.effect_kind = "eq";
      const std::int64_t next = add(effect);
      g.edges.push_back({previous, next});
      previous = next;
    }
    GraphNode::Kind fader("fader");
    fader.strip = GraphNode::Strip{"track", t};
    const std::int64_t f = add(fader);
    g.edges.push_back({previous, f});
    GraphNode::Kind send("send");
    send.from = GraphNode::Strip{"track", t};
    send.to_bus = static_cast<std::int64_t>(random() % 8);
    const std::int64_t s = add(send);
    g.edges.push_back({f, s});
    g.edges.push_back({s, buses[static_cast<std::size_t>(*send.to_bus)]});
    g.edges.push_back({f, master});
  }
  for (std::int64_t b : buses) g.edges.push_back({b, master});
  // Buses and the master sum are processed after the tracks that feed them.
  g.order.erase(g.order.begin(), g.order.begin() + 9);
  // Once the nine ids for buses 0–7 and master 8 are removed, order holds the 1,736 track nodes,
  // followed by the buses and then the master.
  for (std::int64_t b : buses) g.order.push_back(b);
  g.order.push_back(master);
  std::int64_t chain = master;
  // The tracks end at id 1744, so effects 1745 to 1998 (254 of them) are chained after the master,
  // leaving id 1999 for the output: 2,000 nodes in all.
  while (id < 1999) {
    GraphNode::Kind effect("effect");
    effect.strip = GraphNode::Strip{"master", std::nullopt};
    const std::int64_t e = add(effect);
    g.edges.push_back({chain, e});
    chain = e;
  }
  g.output = add(GraphNode::Kind("output"));
  g.edges.push_back({chain, g.output});
  return g;
}

// Parses the default 50 MB text on the first call and keeps the tree for every later call.
inline const JSONTree& program_tree() {
  static const JSONTree tree = *JSONTree::make(program_text());
  return tree;
}

}  // namespace inspector_bench
