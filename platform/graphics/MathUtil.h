#pragma once

// Matrix, quaternion and vector helpers of the utility library: row vectors, left-handed frame,
// results identical to its documented formulas. Each returns its output pointer, like the
// originals, so calls can be nested.

#include "platform/graphics/Types.h"

namespace gfx {

Matrix* MatrixIdentity(Matrix* out);
// out = a * b (a applied first). out may alias a or b.
Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z);
Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
Matrix* MatrixRotationX(Matrix* out, float angle);
Matrix* MatrixRotationY(Matrix* out, float angle);
Matrix* MatrixRotationZ(Matrix* out, float angle);
Matrix* MatrixRotationQuaternion(Matrix* out, const Quaternion* q);
Matrix* MatrixTranspose(Matrix* out, const Matrix* m);
Matrix* MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t);
Vector3* Vec3Normalize(Vector3* out, const Vector3* v);
Vector3* Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m);

}  // namespace gfx
