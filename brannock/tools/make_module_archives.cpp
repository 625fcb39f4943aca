// Makes the two small module archives the demo ships in plugins/modules.
#include <cstdio>
#include <string>

#include "rar_builder.h"

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is accepted; anything else prints the usage and fails
  // with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_module_archives FOLDER\n");
    return 1;
  }
  std::string folder = argv[1];
  // Each archive holds a folder entry for its module, with a text file and a file named Module
  // inside it; paths inside the archive use backslashes.
  corvina::testing::RarBuilder()
      .folder("hello")
      .file("hello\\hello.txt", "A module for iPodLinux, installed by Brannock.\n")
      .file("hello\\Module", "hello\n")
      .writeTo(folder + "/hello-module.rar");
  corvina::testing::RarBuilder()
      .folder("clock")
      .file("clock\\clock.txt", "A clock face for iPodLinux.\n")
      .file("clock\\Module", "clock\n")
      .writeTo(folder + "/clock-module.rar");
  return 0;
}
