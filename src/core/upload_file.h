#pragma once
#include <QString>

// A file on this computer chosen for upload.
struct UploadFile {
    QString name; // display name; sent as the file name and picks the content type
    QString path; // full local path the upload reads from
};
