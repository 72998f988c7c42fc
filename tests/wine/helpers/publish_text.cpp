// Puts its one argument on the clipboard through publishText, cut to the 255 characters a text
// field holds, as the program does with its composed line. Exits with 0 once it is published;
// otherwise prints the error line and exits with 255.
#include "clipboard.h"
#include "text_field.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: publish_text TEXT\n");
        return 2;
    }
    TextField text;
    text.assign(argv[1]);
    try {
        publishText(text);
        return 0;
    } catch (const std::exception& error) {
        std::printf("Error '%s'\n", error.what());
        return 255;
    }
}
