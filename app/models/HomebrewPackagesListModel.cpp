/*
 * Serves the Homebrew package rows kept by KeyedListModel to views. itemAt guards every lookup,
 * data answers the display and id roles from the package it finds, and roleNames adds "id" to Qt's
 * default names.
 */
#include "app/models/HomebrewPackagesListModel.h"

HomebrewPackagesListModel::HomebrewPackagesListModel(QObject* parent)
    : KeyedListModel(parent)
{
}

const HomebrewItem* HomebrewPackagesListModel::itemAt(const QModelIndex& index) const
{
    // Checking index.model() rejects an index from another model, whose row number would otherwise
    // pick an unrelated package here.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return nullptr;
    return &rowAt(index.row());
}

QVariant HomebrewPackagesListModel::data(const QModelIndex& index, int role) const
{
    const HomebrewItem* item = itemAt(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->fullName;
    case IdRole:
        return item->id();
    default:
        return {};
    }
}

QHash<int, QByteArray> HomebrewPackagesListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    return names;
}
