// Name-ordered insertion of model meshes (included by c3d_reader.h).
#pragma once
#include <cstring>

template <typename Node>
void InsertByName(Node*& head, Node* node) {
  node->prev = nullptr;
  node->next = nullptr;
  if (head == nullptr) {
    head = node;
    return;
  }
  Node* current = head;
  while (true) {
    if (std::strncmp(current->name, node->name, sizeof(node->name)) > 0) {
      node->next = current;
      node->prev = current->prev;
      if (current->prev != nullptr) {
        current->prev->next = node;
      } else {
        head = node;
      }
      current->prev = node;
      return;
    }
    if (current->next == nullptr) {
      current->next = node;
      node->prev = current;
      return;
    }
    current = current->next;
  }
}
