// Entry point of the game; the application object arrives with the shell.
int main() { return 0; }
