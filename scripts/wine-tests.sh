# Sourced by the scripts that run the core's test programs under wine: the tests left out there.
# What holds only on a case-sensitive file system (two folders whose names differ in case), POSIX
# path forms ("/srv/k2"), and tests that build a Japanese file name as fs::path(std::string)
# themselves (the system's code page on Windows).
WINE_GTEST_FILTER=-$(tr -d ' \n' <<'LIST'
ProgramFolders.StartUpCreatesTheDataFoldersAndReusesAnyCaseSpelling:SettingsFile.FileNameIsMatchedWithoutRegardToCase:
ProgramFolders.HomeGivenOrTheExecutablesFolder:StoreTest.DayFolderIsFoundWithoutRegardToCase:
PastRunPath.AnExistingSeiFolderIsUsedWhateverItsCase:PointRateCsv.ExistingFolderOfAnyCase:
PastRunBuilder.OnlyFinalResultsAreWrittenAndBadIdsNeverBecomePaths:FeedImport.RebuiltPastRunTreeEqualsTheImportedOne:
VoteThroughPluginTest.*:Folders.PickerOpensAtTheStoredFolderAndStoresTheChoice
LIST
)
