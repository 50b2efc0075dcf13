#pragma once
// Makes the share entry point known by name (the router's share message calls
// "KVXShareObject" "addShareViewin:withDelegate:andInfo:") and the document viewer whose
// synthesiser the read-aloud bar uses. Once, at start-up.
void kvxShareInstall();
