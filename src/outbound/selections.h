// The batch forms: a node operation applied to every listed node whose
// address matches a pattern (ftn::addressMatchesPattern). Each form reads every
// directory it needs once (a batch run's first command not even that: it
// takes what its scan read). A busy node is logged ("Skipped 2:450/1: Node is
// busy."), noted for the exit code and skipped by every form; a form never
// stops early.
#pragma once

#include <string>

#include "ftn/address.h"

namespace talmir::outbound {

// readdressNode for every matching node; a nonzero answer is logged with its
// message and the node ("Skipped 2:450/1: Error, zone must be the same").
// Answers how many nodes were readdressed.
int readdressMatching(const std::string& pattern, const ftn::FtnAddress& target);

// newLetter: N, C, H, D, I. oldLetter "*": changeFlavour of the node (one
// per node changed); another letter: every flow file and packet of that
// flavour renamed to the new one (one per file). Answers the count.
int changeFlavourMatching(const std::string& pattern, char newLetter, char oldLetter);
// The same for every listed node (CHANGE without patterns).
int changeFlavourEveryNode(char newLetter, char oldLetter);

// freezeNode (freeze) or unfreezeNode for every matching node; counts answers 0.
int freezeMatching(const std::string& pattern, bool freeze);

// killNodeMail of that kind for every matching node; counts answers 0.
int killMatching(const std::string& pattern, int kind);

}  // namespace talmir::outbound
